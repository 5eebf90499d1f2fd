// Keeps a device's stream on the tune's own clock. The device asks for
// samples on its own clock, which may stall (a loaded machine, a busy sound
// server) or run at a wrong rate (SDL's dummy and disk drivers sleep whole
// milliseconds); the tune's ticks keep their 2048 / 1193180 s on the
// monotonic clock all the same:
// - a stream that fell behind (its server ran dry and played nothing for a
//   while) has lost that time: the tune moves on by as much, so that later
//   notes sound on their schedule; what was missed is not played late;
// - a stream that runs ahead of the tune's clock: on a device that plays in
//   real time, the tune waits the difference (the sound holds a little
//   longer); on one whose clock cannot be trusted (no real device behind
//   it), the callback itself waits for the tune's clock, and the stream
//   keeps every sample of the tune.
// Pure arithmetic on the times it is given: no clock, no lock, no
// allocation, so it runs on the audio callback and in tests alike.
#pragma once

#include <cstdint>

namespace velqua {

class StreamPacer {
 public:
  enum class DeviceClock : std::uint8_t { RealTime, Untrusted };

  // What a callback does before it renders its samples.
  struct Step {
    // > 0: the stream lost this many samples; the tune runs them unheard.
    // < 0: the stream ran ahead; the tune waits this many samples.
    std::int64_t shiftSamples = 0;
    // For an untrusted clock: the monotonic time to wait for, or -1.
    std::int64_t waitUntilNanoseconds = -1;
  };

  // How far the stream's lead over the tune's clock may move, on a real-time
  // device, before it is corrected: a callback's samples (servers top their
  // buffer up by about that much at a time) and 2 ms of scheduling.
  static constexpr std::int64_t kToleranceMilliseconds = 2;
  // The lead is watched over windows this long. It is learnt over the
  // second: in the first, the server takes a whole buffer at once (its
  // prefill), which may be more than it holds from then on (PipeWire's
  // PulseAudio server took 53 ms and held 39 to 43 ms after it).
  static constexpr std::int64_t kWindowMilliseconds = 64;

  StreamPacer(DeviceClock clock, std::int64_t sampleRateHz, std::int64_t bufferFrames);

  // Called by every callback, at the monotonic time now, before it renders
  // `frames` samples. The first call starts the tune's clock: the stream's
  // first sample is the tune's.
  Step Next(std::int64_t nowNanoseconds, std::int64_t frames);

  // The corrections made so far: how often the stream was found behind
  // (a dropout), and the samples the tune moved on and waited in all.
  std::int64_t dropouts() const { return dropouts_; }
  std::int64_t samplesLost() const { return samplesLost_; }
  std::int64_t samplesHeld() const { return samplesHeld_; }

 private:
  std::int64_t SamplesAt(std::int64_t nanoseconds) const;
  std::int64_t NanosecondsAt(std::int64_t samples) const;
  Step NextRealTime(std::int64_t clockSamples, std::int64_t frames);
  Step NextUntrusted(std::int64_t clockSamples);
  Step Shift(std::int64_t samples);

  DeviceClock clock_;
  std::int64_t rate_;
  std::int64_t tolerance_;
  std::int64_t window_;
  bool started_ = false;
  std::int64_t origin_ = 0;    // monotonic time of the tune's sample 0
  std::int64_t position_ = 0;  // the tune's sample after the stream's last one
  // The stream's usual lead over the tune's clock after a callback, learnt
  // in its second window; and the largest lead of the window under way.
  std::int64_t usualLead_ = 0;
  int windowsClosed_ = 0;
  std::int64_t windowEnd_ = 0;
  std::int64_t windowLead_ = 0;
  bool windowSeen_ = false;
  std::int64_t dropouts_ = 0;
  std::int64_t samplesLost_ = 0;
  std::int64_t samplesHeld_ = 0;
};

}  // namespace velqua
