#include "platform/sdl/sdl_tone_output.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/audio/stream_pacer.h"
#include "platform/audio/tick_signal.h"
#include "platform/audio/time_base_ownership.h"
#include "platform/audio/tone_renderer.h"
#include "platform/posix/signal_catalogue.h"
#include "platform/sdl/sdl_audio_library.h"
#include "platform/sdl/silent_time_base.h"
#include "platform/sdl/sound_server_program.h"
#include "platform/sdl/steady_time.h"

namespace velqua {

namespace {

using Owner = TimeBaseOwnership::Owner;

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

// SDL asks a sound server to hold no more than one callback's samples
// (10.7 ms): on a busy machine a callback a little late is a dropout. A
// server that holds 60 ms absorbs the delays of a loaded machine; the
// stream still starts at once (the first callbacks fill the server's buffer
// as fast as they render), so only the sound of a stop comes later.
// PulseAudio's client library (PipeWire's PulseAudio server is reached
// through it too) reads this when the stream opens; a user's own setting
// stays. Set on the show's thread before the output's threads
// start; the show's other thread (the input watch) reads no environment.
constexpr int kServerLatencyMilliseconds = 60;

void AskSoundServersForRoom() {
  setenv("PULSE_LATENCY_MSEC", std::to_string(kServerLatencyMilliseconds).c_str(), 0);
}

// A sound server starts a new stream at once: once the stream has its
// prebuffer, the server renders the sink's next block again with the stream
// in it (a rewind). The stream's samples that the server had already taken for
// that block as silence, and handed to the sink's monitor (a recording of
// the desktop's sound), are lost there: PulseAudio's null sink lost up to
// 3.8 ms of the first note that way on a busy machine, always within the
// block the rewind rewrote. The block is at most the sink latency that the
// stream asks for, a quarter of the latency asked of the server; the tune
// begins after that much silence, so that the rewind rewrites only silence.
constexpr std::int64_t kStartSilenceSamples =
    kToneSampleRateHz * kServerLatencyMilliseconds / 4 / 1000;

// What the show knows of SDL's drivers; any other plays to a device, maybe
// through a server that rewinds.
struct DriverTraits {
  std::string_view name;
  // It plays to no device, pacing its callbacks by sleeping whole
  // milliseconds (some 5 % fast at our buffer size): the tune's clock paces
  // it instead.
  bool clockUntrusted;
  // No server behind it renders a block again: there is none (dummy,
  // disk), or it is PipeWire's graph, which takes each cycle's samples
  // once; the tune needs no silence before it there (and is heard 15 ms
  // sooner).
  bool neverRewinds;
};
constexpr std::array kDriverTraits = {
    DriverTraits{"dummy", true, true},
    DriverTraits{"disk", true, true},
    DriverTraits{"pipewire", false, true},
};

DriverTraits TraitsOf(const char* driver) {
  const std::string_view name = driver != nullptr ? driver : "";
  for (const DriverTraits& traits : kDriverTraits) {
    if (traits.name == name) {
      return traits;
    }
  }
  return {name, false, false};
}

// Through the PulseAudio protocol the server may be PipeWire's own
// (pipewire-pulse, or a module of pipewire itself), which never rewinds
// either.
bool RewindsAtStart(const DriverTraits& driver) {
  if (driver.neverRewinds) {
    return false;
  }
  return driver.name != "pulseaudio" || !PulseServerProgram().starts_with("pipewire");
}

void IgnoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

// Threads started with this mask leave the asynchronous signals (terminal
// resizing, stop and continue, termination) to the show's thread, and so do
// the threads SDL starts from them. Faults stay with the thread that faults.
class AsyncSignalsBlocked {
 public:
  AsyncSignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (const int fault : kFaultSignals) {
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

  template <typename Change>
  void Announce(Change change);
  void WantTicks();
  void RunDeviceThread();
  bool StartSdl();
  void PrepareStream();
  bool AwaitTicksWanted();
  void OpenDevice();
  void AwaitClosing();
  void MarkDeviceThreadDone();
  bool AwaitDeviceThreadDone();
  void RunTimer();
  bool AwaitSilentTurn();
  void AwaitCallbacksDone();
  void DrainDevice();
  void CloseDevice();
  static void Callback(void* self, Uint8* stream, int length);
  void Play(std::span<float> samples, std::int64_t now) noexcept;

  const char* libraryName;
  // False once a thread was left behind in the library: SDL is not started
  // again beside it.
  bool soundAllowed;
  TickClient* client = nullptr;
  bool open = false;
  // Who runs the ticks; changed, and waited on, under decisionMutex, read
  // by the callback without it.
  std::optional<TimeBaseOwnership> ownership;
  std::atomic<bool> closing{false};
  TickSignal ticks;
  std::optional<SilentTimeBase> silent;
  std::mutex decisionMutex;
  std::condition_variable decided;
  // Silent samples the callback gave the device after closing began.
  std::atomic<std::int64_t> drainedSamples{0};
  // Device callbacks under way: Close, and a take-over from a stalled
  // device, wait for these, not for the device.
  std::atomic<int> callbacksRunning{0};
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
  std::optional<StreamPacer> pacer;
  // False for a driver that plays to no device (dummy, disk).
  bool playsToDevice = true;
};

template <typename Change>
void SdlToneOutput::Impl::Announce(Change change) {
  {
    const std::lock_guard lock(decisionMutex);
    change(*ownership);
  }
  decided.notify_all();
}

// The first Wake or AwaitTick: the ticks are wanted from then on, and the
// device is opened only then, so that its first samples are the tune's
// rather than silence queued ahead of it.
void SdlToneOutput::Impl::WantTicks() {
  if (!ownership->ticksWanted()) {
    Announce([](TimeBaseOwnership& owner) { owner.WantTicks(SteadyNanoseconds()); });
  }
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

bool SdlToneOutput::LibraryInstalled(const char* libraryName) {
  return SdlAudioLibrary::Load(libraryName).has_value();
}

bool SdlToneOutput::Impl::StartSdl() {
  if (!soundAllowed) {
    Announce([](TimeBaseOwnership& owner) { owner.NoDevice(); });
    return false;
  }
  SilenceAlsaErrors();
  sdl = SdlAudioLibrary::Load(libraryName);
  if (!sdl || closing.load()) {
    Announce([](TimeBaseOwnership& owner) { owner.NoDevice(); });
    return false;
  }
  sdl->LogSetOutputFunction(IgnoreSdlLog, nullptr);
  sdl->SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "velqua");
  if (sdl->Init(SDL_INIT_AUDIO) != 0) {
    Announce([](TimeBaseOwnership& owner) { owner.NoDevice(); });
    return false;
  }
  sdlStarted = true;
  PrepareStream();
  return true;
}

// Everything the callback needs is made before the device opens, beside
// the picture: SDL's thread plays silence from the moment the device opens
// until it is started, and a loaded machine could hold the show's thread
// for as long as the renderer's first use takes (its band-limited step is
// computed then), putting tens of milliseconds of silence before the tune.
void SdlToneOutput::Impl::PrepareStream() {
  renderer.emplace(*client);
  const DriverTraits driver = TraitsOf(sdl->GetCurrentAudioDriver());
  playsToDevice = !driver.clockUntrusted;
  if (RewindsAtStart(driver)) {
    renderer->Shift(-kStartSilenceSamples);
  }
  // The device opens with the buffer asked for: SDL converts, if it must.
  pacer.emplace(
      playsToDevice ? StreamPacer::DeviceClock::RealTime : StreamPacer::DeviceClock::Untrusted,
      kToneSampleRateHz, kBufferFrames);
}

// False when the output closed first (or the time base was decided).
bool SdlToneOutput::Impl::AwaitTicksWanted() {
  std::unique_lock lock(decisionMutex);
  decided.wait(lock,
               [this] { return ownership->ticksWanted() || ownership->owner() != Owner::Pending; });
  return ownership->owner() == Owner::Pending;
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
  // No changes allowed: SDL converts to whatever the hardware takes.
  device = sdl->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    Announce([](TimeBaseOwnership& owner) { owner.NoDevice(); });
    sdl->Quit();  // takes some 100 ms: the silent ticks run meanwhile
    sdlStarted = false;
    return;
  }
  // Started at once: until it is, SDL's thread gives the server silence,
  // as much as the server asks for (its whole buffer), ahead of the tune.
  // The first callback claims the ticks, unless they were decided already.
  sdl->PauseAudioDevice(device, 0);
  bool playing = false;
  Announce([&playing](TimeBaseOwnership& owner) {
    playing = owner.ClaimForDevice(SteadyNanoseconds()) || owner.owner() == Owner::Device;
  });
  if (playing) {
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
// wanted, and watch it once it plays; run the ticks silently if it did not
// come or stopped asking for samples.
void SdlToneOutput::Impl::RunTimer() {
  if (AwaitSilentTurn()) {
    silent->Run();
  }
}

// False when the output closes first.
bool SdlToneOutput::Impl::AwaitSilentTurn() {
  std::unique_lock lock(decisionMutex);
  for (;;) {
    switch (ownership->Look(SteadyNanoseconds())) {
      case TimeBaseOwnership::Watch::Stop:
        return false;
      case TimeBaseOwnership::Watch::RunSilent:
        lock.unlock();
        AwaitCallbacksDone();  // one that took the ticks before the take-over
        return true;
      case TimeBaseOwnership::Watch::Wait:
        break;
    }
    const std::int64_t next = ownership->NextLook();
    if (next < 0) {
      decided.wait(lock);
    } else {
      decided.wait_until(lock, SteadyAt(next));
    }
  }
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
  if (!playsToDevice) {
    return;  // nobody hears the buffer: the show need not wait for it
  }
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
  pacer.reset();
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
  const std::int64_t now = SteadyNanoseconds();
  impl.ownership->DeviceCalled(now);
  if (impl.ownership->owner() == Owner::Pending) {
    // The first callback, as a rule: the stream's samples from here on are
    // the tune's, with no wait for the device thread's claim.
    impl.ownership->ClaimForDevice(now);
  }
  if (impl.closing.load()) {
    std::fill(samples.begin(), samples.end(), 0.0f);
    impl.drainedSamples.fetch_add(static_cast<std::int64_t>(samples.size()),
                                  std::memory_order_acq_rel);
  } else if (impl.ownership->owner() != Owner::Device) {
    // The silent time base took the ticks from a device that had stalled.
    std::fill(samples.begin(), samples.end(), 0.0f);
  } else {
    impl.Play(samples, now);
    impl.ticks.Advance();
  }
  impl.callbacksRunning.fetch_sub(1);
}

// The samples of the tune's clock: a stream that fell behind it (it ran dry
// and its server played on late) loses what it missed, one ahead of it
// waits for it.
void SdlToneOutput::Impl::Play(std::span<float> samples, std::int64_t now) noexcept {
  const StreamPacer::Step step = pacer->Next(now, static_cast<std::int64_t>(samples.size()));
  if (step.waitUntilNanoseconds >= 0) {
    std::this_thread::sleep_until(SteadyAt(step.waitUntilNanoseconds));  // no device waits
  }
  renderer->Shift(step.shiftSamples);
  renderer->Render(samples);
}

SdlToneOutput::SdlToneOutput(const char* libraryName)
    : impl_(std::make_shared<Impl>(libraryName, true)) {}

SdlToneOutput::~SdlToneOutput() {
  Close();
}

void SdlToneOutput::Open(TickClient& client) {
  Close();
  Impl& impl = *impl_;
  impl.client = &client;
  impl.closing = false;
  impl.ownership.emplace();
  impl.drainedSamples = 0;
  impl.deviceThreadDone = false;
  impl.silent.emplace(client, impl.ticks);
  impl.open = true;
  AskSoundServersForRoom();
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
  // Wakes the device thread to play out and close.
  impl.Announce([](TimeBaseOwnership& owner) { owner.Close(); });
  impl.silent->Stop();
  impl.ticks.Advance();  // lets a waiter go
  impl.timerThread.join();
  impl.AwaitCallbacksDone();
  impl.silent.reset();
  if (impl.AwaitDeviceThreadDone()) {
    impl.deviceThread.join();
    impl.open = false;
    return;
  }
  // The sound library holds the thread: it keeps its share of what it
  // uses, and lets SDL go if the library ever returns. No tick runs.
  impl.deviceThread.detach();
  leftBehind_ = true;
  impl_ = std::make_shared<Impl>(impl.libraryName, false);
}

bool SdlToneOutput::LeftWorkBehind() const {
  return leftBehind_;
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
  if (!impl_->ownership || !impl_->open) {
    return TimeBase::None;
  }
  switch (impl_->ownership->owner()) {
    case Owner::Device:
      return TimeBase::Device;
    case Owner::Silent:
      return TimeBase::Silent;
    case Owner::Pending:
    case Owner::Closed:
      break;
  }
  return TimeBase::None;
}

}  // namespace velqua
