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
  void RunDeviceThread();
  void OpenDevice();
  void RunTimer(std::chrono::steady_clock::time_point deviceDeadline);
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

// On the device thread: load SDL2, open the device paused, and start it if
// the ticks are still unclaimed. Every way out of here decides.
void SdlToneOutput::Impl::RunDeviceThread() {
  OpenDevice();
  if (sdl) {
    sdl->TlsCleanup();
  }
}

void SdlToneOutput::Impl::OpenDevice() {
  SilenceAlsaErrors();
  sdl = SdlAudioLibrary::Load(libraryName);
  if (!sdl || closing.load()) {
    Decide(kSilent);
    return;
  }
  sdl->LogSetOutputFunction(IgnoreSdlLog, nullptr);
  sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "velqua");
  if (sdl->Init(SDL_INIT_AUDIO) != 0) {
    Decide(kSilent);
    return;
  }
  sdlStarted = true;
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

// On the timer thread: wait for the device, then run the ticks silently if
// it did not come.
void SdlToneOutput::Impl::RunTimer(std::chrono::steady_clock::time_point deviceDeadline) {
  {
    std::unique_lock lock(decisionMutex);
    decided.wait_until(lock, deviceDeadline, [this] { return owner.load() != kPending; });
  }
  Decide(kSilent);
  if (owner.load() == kSilent) {
    silent->Run();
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
  impl.silent.emplace(client, impl.ticks);
  impl.open = true;
  const auto deviceDeadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeviceWaitMilliseconds);
  const AsyncSignalsBlocked blocked;
  impl.timerThread = std::thread([&impl, deviceDeadline] { impl.RunTimer(deviceDeadline); });
  impl.deviceThread = std::thread([&impl] { impl.RunDeviceThread(); });
}

void SdlToneOutput::Wake() {
  if (impl_->open) {
    impl_->silent->Wake();
  }
}

void SdlToneOutput::Close() {
  Impl& impl = *impl_;
  if (!impl.open) {
    return;
  }
  impl.closing.store(true, std::memory_order_release);
  impl.Decide(kClosed);
  impl.silent->Stop();
  impl.ticks.Advance();  // lets a waiter go
  impl.timerThread.join();
  impl.deviceThread.join();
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
