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
#include "platform/audio/tick_signal.h"
#include "platform/audio/tone_renderer.h"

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
// How long Close waits for the sound library to be done: playing out,
// closing the device, and any start still under way. A sound server that
// does not answer (hung, stopped, a socket nobody serves) holds SDL's calls
// for as long as it likes; the show does not wait for it.
constexpr auto kCloseTimeLimit = kDrainTimeLimit + std::chrono::milliseconds(250);
// A device that has asked for no samples for this long has stalled (a
// stopped sound server); the silent time base takes the ticks over, so that
// the music, and what waits on it, goes on. A loaded machine delays a
// callback by tens of milliseconds, and a sound server that works in large
// blocks (an idle null sink) asks for samples every two seconds at worst.
constexpr auto kDeviceStallLimit = std::chrono::milliseconds(4000);
constexpr auto kDeviceWatchPeriod = std::chrono::milliseconds(100);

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

// Shared by the output and its device thread: a thread left in a sound
// library that does not return keeps what it uses.
struct SdlToneOutput::Impl {
  Impl(const char* name, bool withSound) : libraryName(name), soundAllowed(withSound) {}

  bool Decide(int timeBase);
  void WantTicks();
  void RunDeviceThread();
  bool StartSdl();
  bool AwaitTicksWanted();
  void OpenDevice();
  void AwaitClosing();
  void MarkDeviceThreadDone();
  bool AwaitDeviceThreadDone();
  void RunTimer();
  bool TookOverFromStalledDevice();
  void AwaitCallbacksDone();
  void DrainDevice();
  void CloseDevice();
  static void Callback(void* self, Uint8* stream, int length);

  const char* libraryName;
  // False once a thread was left behind in the library: SDL is not started
  // again beside it.
  bool soundAllowed;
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
  // Device callbacks under way: Close, and a take-over from a stalled
  // device, wait for these, not for the device.
  std::atomic<int> callbacksRunning{0};
  std::atomic<std::uint64_t> callbacksMade{0};
  // Under the mutex: the device thread has let SDL go.
  bool deviceThreadDone = false;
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

// On the device thread, which makes every call into SDL: load and start
// SDL2 at once, beside the picture; open the device once the ticks are
// wanted, and start it if they are still unclaimed; at Close play out what
// the ticks asked for and let the device and SDL go. Every way out of the
// start decides.
void SdlToneOutput::Impl::RunDeviceThread() {
  if (StartSdl()) {
    // OpenDevice leaves SDL started only with the device playing.
    if (AwaitTicksWanted()) {
      OpenDevice();
    }
    if (device != 0) {
      AwaitClosing();
      DrainDevice();
    }
    CloseDevice();
  }
  if (sdl) {
    sdl->TlsCleanup();
  }
  MarkDeviceThreadDone();
}

bool SdlToneOutput::Impl::StartSdl() {
  if (!soundAllowed) {
    Decide(kSilent);
    return false;
  }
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
  if (Decide(kDevice)) {
    renderer.emplace(*client);  // before the first callback, which unpausing starts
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

void SdlToneOutput::Impl::AwaitClosing() {
  std::unique_lock lock(decisionMutex);
  decided.wait(lock, [this] { return closing.load(); });
}

void SdlToneOutput::Impl::MarkDeviceThreadDone() {
  {
    const std::lock_guard lock(decisionMutex);
    deviceThreadDone = true;
  }
  decided.notify_all();
}

// False when the library still holds the device thread after the limit.
bool SdlToneOutput::Impl::AwaitDeviceThreadDone() {
  std::unique_lock lock(decisionMutex);
  return decided.wait_for(lock, kCloseTimeLimit, [this] { return deviceThreadDone; });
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
  if (owner.load() == kSilent || TookOverFromStalledDevice()) {
    silent->Run();
  }
}

// With the device playing: watches that it goes on asking for samples, and
// takes the ticks from it once it has not for kDeviceStallLimit. False when
// the output closes first.
bool SdlToneOutput::Impl::TookOverFromStalledDevice() {
  std::unique_lock lock(decisionMutex);
  std::uint64_t seen = callbacksMade.load();
  auto lastCallback = std::chrono::steady_clock::now();
  while (!decided.wait_for(lock, kDeviceWatchPeriod, [this] { return closing.load(); })) {
    const std::uint64_t made = callbacksMade.load();
    const auto now = std::chrono::steady_clock::now();
    if (made != seen) {
      seen = made;
      lastCallback = now;
    } else if (now - lastCallback >= kDeviceStallLimit) {
      int playing = kDevice;
      if (!owner.compare_exchange_strong(playing, kSilent)) {
        return false;
      }
      lock.unlock();
      AwaitCallbacksDone();
      return true;
    }
  }
  return false;
}

// A callback that looked at closing and the owner before they changed may
// still be rendering its last ticks; it does not wait on anything.
void SdlToneOutput::Impl::AwaitCallbacksDone() {
  while (callbacksRunning.load() > 0) {
    std::this_thread::yield();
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
  // Counted in before closing and the owner are looked at, as Close and a
  // take-over change those before they count: either this callback sees
  // the change, or they wait for it.
  impl.callbacksRunning.fetch_add(1);
  impl.callbacksMade.fetch_add(1, std::memory_order_relaxed);
  if (impl.closing.load()) {
    std::fill(samples.begin(), samples.end(), 0.0f);
    impl.drainedSamples.fetch_add(static_cast<std::int64_t>(samples.size()),
                                  std::memory_order_acq_rel);
  } else if (impl.owner.load() != kDevice) {
    // The silent time base took the ticks from a device that had stalled.
    std::fill(samples.begin(), samples.end(), 0.0f);
  } else {
    impl.renderer->Render(samples);
    impl.ticks.Advance();
  }
  impl.callbacksRunning.fetch_sub(1);
}

SdlToneOutput::SdlToneOutput(const char* libraryName)
    : impl_(std::make_shared<Impl>(libraryName, true)) {}

SdlToneOutput::~SdlToneOutput() { Close(); }

void SdlToneOutput::Open(TickClient& client) {
  Close();
  Impl& impl = *impl_;
  impl.client = &client;
  impl.closing = false;
  impl.owner = kPending;
  impl.ticksWanted = false;
  impl.drainedSamples = 0;
  impl.callbacksMade = 0;
  impl.deviceThreadDone = false;
  impl.silent.emplace(client, impl.ticks);
  impl.open = true;
  const AsyncSignalsBlocked blocked;
  impl.timerThread = std::thread([&impl] { impl.RunTimer(); });
  impl.deviceThread = std::thread([shared = impl_] { shared->RunDeviceThread(); });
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
  impl.closing.store(true);
  impl.Decide(kClosed);  // wakes the device thread to play out and close
  impl.silent->Stop();
  impl.ticks.Advance();  // lets a waiter go
  impl.timerThread.join();
  impl.AwaitCallbacksDone();
  impl.silent.reset();
  if (impl.AwaitDeviceThreadDone()) {
    impl.deviceThread.join();
    impl.owner = kClosed;
    impl.open = false;
    return;
  }
  // The sound library holds the thread: it keeps its share of what it
  // uses, and lets SDL go if the library ever returns. No tick runs.
  impl.deviceThread.detach();
  leftBehind_ = true;
  impl_ = std::make_shared<Impl>(impl.libraryName, false);
}

bool SdlToneOutput::LeftWorkBehind() const { return leftBehind_; }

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
