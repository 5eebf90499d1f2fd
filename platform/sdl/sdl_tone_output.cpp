#include "platform/sdl/sdl_tone_output.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "platform/sdl/sdl_audio_library.h"
#include "platform/sdl/silent_time_base.h"
#include "platform/sdl/tick_signal.h"
#include "platform/sdl/tone_renderer.h"

namespace velqua {

namespace {

// Who runs the ticks. Decided once per Open, by the first to claim it: the
// device thread when the device opened, the timer thread when it did not or
// when the wait for it ran out; so one time base at a time, never two.
enum Owner : int { kPending, kDevice, kSilent, kClosed };

// 512 frames at 48 kHz: a callback every 10.7 ms, about 6 ticks each.
constexpr Uint16 kBufferFrames = 512;

// At Close, the sound of the ticks already run is still on its way to the
// speaker: a sound server holds a buffer or two of it. Once the device has
// taken this much silence after them, it has played them.
constexpr std::int64_t kDrainSamples = 3 * kBufferFrames;
// A device that stopped taking samples is not waited for longer.
constexpr auto kDrainTimeLimit = std::chrono::milliseconds(250);

void IgnoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

// Threads started with this mask leave the asynchronous signals (terminal
// resizing, stop and continue, termination) to the show's thread, and so do
// the threads SDL starts from them. Faults stay with the thread that faults.
class AsyncSignalsBlocked {
 public:
  AsyncSignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
      sigdelset(&blocked, fault);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
  AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace

struct SdlToneOutput::Impl {
  explicit Impl(const char* name) : libraryName(name) {}

  bool Decide(int timeBase);
  void WantTicks();
  void RunDeviceThread();
  bool StartSdl();
  bool AwaitTicksWanted();
  void OpenDevice();
  void RunTimer();
  void DrainDevice();
  void CloseDevice();
  static void Callback(void* self, Uint8* stream, int length);

  const char* libraryName;
  TickClient* client = nullptr;
  bool open = false;
  std::atomic<int> owner{kClosed};
  std::atomic<bool> closing{false};
  TickSignal ticks;
  std::optional<SilentTimeBase> silent;
  std::mutex decisionMutex;
  std::condition_variable decided;
  // Set, under the mutex, by the first Wake or AwaitTick: the ticks are
  // wanted from then on, and the device is opened only then, so that its
  // first samples are the tune's rather than silence queued ahead of it.
  bool ticksWanted = false;
  std::chrono::steady_clock::time_point ticksWantedAt;
  // Silent samples the callback gave the device after closing began.
  std::atomic<std::int64_t> drainedSamples{0};
  std::thread deviceThread;
  std::thread timerThread;
  // Written by the device thread; read by Close once it has joined it, and
  // by the callback, which SDL starts only after they are written.
  std::optional<SdlAudioLibrary> sdl;
  bool sdlStarted = false;
  SDL_AudioDeviceID device = 0;
  std::optional<ToneRenderer> renderer;
};

bool SdlToneOutput::Impl::Decide(int timeBase) {
  int expected = kPending;
  bool claimed = false;
  {
    const std::lock_guard lock(decisionMutex);
    claimed = owner.compare_exchange_strong(expected, timeBase);
  }
  decided.notify_all();
  return claimed;
}

void SdlToneOutput::Impl::WantTicks() {
  {
    const std::lock_guard lock(decisionMutex);
    if (ticksWanted) {
      return;
    }
    ticksWanted = true;
    ticksWantedAt = std::chrono::steady_clock::now();
  }
  decided.notify_all();
}

// On the device thread: load and start SDL2 at once, beside the picture;
// open the device once the ticks are wanted, and start it if they are still
// unclaimed. Every way out of here decides.
void SdlToneOutput::Impl::RunDeviceThread() {
  if (StartSdl()) {
    if (AwaitTicksWanted()) {
      OpenDevice();
    } else {
      sdl->Quit();
      sdlStarted = false;
    }
  }
  if (sdl) {
    sdl->TlsCleanup();
  }
}

bool SdlToneOutput::Impl::StartSdl() {
  SilenceAlsaErrors();
  sdl = SdlAudioLibrary::Load(libraryName);
  if (!sdl || closing.load()) {
    Decide(kSilent);
    return false;
  }
  sdl->LogSetOutputFunction(IgnoreSdlLog, nullptr);
  sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "velqua");
  if (sdl->Init(SDL_INIT_AUDIO) != 0) {
    Decide(kSilent);
    return false;
  }
  sdlStarted = true;
  return true;
}

// False when the output closed first (or the time base was decided).
bool SdlToneOutput::Impl::AwaitTicksWanted() {
  std::unique_lock lock(decisionMutex);
  decided.wait(lock, [this] { return ticksWanted || owner.load() != kPending; });
  return owner.load() == kPending;
}

void SdlToneOutput::Impl::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kToneSampleRateHz);
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferFrames;
  wanted.callback = &Impl::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware takes. The
  // device starts paused.
  device = sdl->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    Decide(kSilent);
    sdl->Quit();  // takes some 100 ms: the silent ticks run meanwhile
    sdlStarted = false;
    return;
  }
  renderer.emplace(*client);
  if (Decide(kDevice)) {
    sdl->PauseAudioDevice(device, 0);
    return;
  }
  // Too late: the silent time base has the ticks, or the output was closed.
  // Let the device go rather than hold the sound card.
  sdl->CloseAudioDevice(device);
  device = 0;
  sdl->Quit();
  sdlStarted = false;
}

// On the timer thread: wait for the device, from the moment the ticks are
// wanted, then run the ticks silently if it did not come.
void SdlToneOutput::Impl::RunTimer() {
  {
    std::unique_lock lock(decisionMutex);
    decided.wait(lock, [this] { return ticksWanted || owner.load() != kPending; });
    decided.wait_until(lock, ticksWantedAt + std::chrono::milliseconds(kDeviceWaitMilliseconds),
                       [this] { return owner.load() != kPending; });
  }
  Decide(kSilent);
  if (owner.load() == kSilent) {
    silent->Run();
  }
}

// Lets the device play out what the ticks that ran asked for, so that the
// sound ends on the tick where the ticks stopped, as it would have without
// the server's buffer.
void SdlToneOutput::Impl::DrainDevice() {
  const auto deadline = std::chrono::steady_clock::now() + kDrainTimeLimit;
  while (drainedSamples.load(std::memory_order_acquire) < kDrainSamples &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void SdlToneOutput::Impl::CloseDevice() {
  if (device != 0) {
    // Pausing waits for a callback under way; none runs after it.
    sdl->PauseAudioDevice(device, 1);
    sdl->CloseAudioDevice(device);
    device = 0;
  }
  if (sdlStarted) {
    sdl->Quit();
    sdlStarted = false;
  }
  renderer.reset();
}

void SdlToneOutput::Impl::Callback(void* self, Uint8* stream, int length) {
  Impl& impl = *static_cast<Impl*>(self);
  // The stream is in the format asked for: 32-bit float, one channel.
  const std::span<float> samples(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
  if (impl.closing.load(std::memory_order_acquire)) {
    std::fill(samples.begin(), samples.end(), 0.0f);
    impl.drainedSamples.fetch_add(static_cast<std::int64_t>(samples.size()),
                                  std::memory_order_acq_rel);
    return;
  }
  impl.renderer->Render(samples);
  impl.ticks.Advance();
}

SdlToneOutput::SdlToneOutput(const char* libraryName)
    : impl_(std::make_unique<Impl>(libraryName)) {}

SdlToneOutput::~SdlToneOutput() { Close(); }

void SdlToneOutput::Open(TickClient& client) {
  Close();
  Impl& impl = *impl_;
  impl.client = &client;
  impl.closing = false;
  impl.owner = kPending;
  impl.ticksWanted = false;
  impl.drainedSamples = 0;
  impl.silent.emplace(client, impl.ticks);
  impl.open = true;
  const AsyncSignalsBlocked blocked;
  impl.timerThread = std::thread([&impl] { impl.RunTimer(); });
  impl.deviceThread = std::thread([&impl] { impl.RunDeviceThread(); });
}

void SdlToneOutput::Wake() {
  if (impl_->open) {
    impl_->WantTicks();
    impl_->silent->Wake();
  }
}

void SdlToneOutput::Close() {
  Impl& impl = *impl_;
  if (!impl.open) {
    return;
  }
  const bool devicePlays = impl.owner.load() == kDevice;
  impl.closing.store(true, std::memory_order_release);
  impl.Decide(kClosed);
  impl.silent->Stop();
  impl.ticks.Advance();  // lets a waiter go
  impl.timerThread.join();
  impl.deviceThread.join();
  if (devicePlays) {
    impl.DrainDevice();
  }
  impl.CloseDevice();
  impl.silent.reset();
  impl.owner = kClosed;
  impl.open = false;
}

void SdlToneOutput::AwaitTick() {
  Impl& impl = *impl_;
  if (!impl.open) {
    return;
  }
  const std::uint32_t seen = impl.ticks.Seen();
  impl.WantTicks();
  impl.silent->Wake();
  impl.ticks.AwaitAfter(seen);
}

SdlToneOutput::TimeBase SdlToneOutput::timeBase() const {
  switch (impl_->owner.load()) {
    case kDevice:
      return TimeBase::Device;
    case kSilent:
      return TimeBase::Silent;
    default:
      return TimeBase::None;
  }
}

}  // namespace velqua
