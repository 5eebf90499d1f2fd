// The tone generator on a sample clock: runs the ticks of the music time base
// at their exact samples and renders the square wave they ask for, as float
// samples at 48 kHz, mono. The same code serves the audio device's callback
// and offline rendering, so what is rendered offline is what the device plays.
//
// Per sample it does a bounded amount of work, allocates nothing and takes no
// lock, so it may run on an audio callback.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/audio/band_limited_step.h"
#include "platform/tick_time.h"
#include "platform/tone_output.h"

namespace velqua {

inline constexpr std::int64_t kToneSampleRateHz = 48000;

// The sample at which tick T of a stream begins (tick 0 at sample 0):
// ceil(T x 4915200 / 59659).
constexpr std::int64_t TickStartSample(std::int64_t tick) {
  return TickStart(tick, kToneSampleRateHz);
}

class ToneRenderer {
 public:
  // Level of the square wave in full-scale units. The band-limited edges
  // overshoot by some 9 % of their jump: the peaks stay below 0.65.
  static constexpr double kLevel = 0.5;
  // Tones above this sound as silence: their edges would come closer than
  // 1.2 samples, and nobody hears them (the PC itself parks a rest at 66 kHz).
  static constexpr std::uint16_t kHighestToneHz = 20000;

  explicit ToneRenderer(TickClient& client);

  // Renders the next samples of the stream; runs, in order, every tick whose
  // sound begins within them. Tick T's sound begins exactly at sample
  // TickStartSample(T): the tick itself runs kHalfWidthSamples earlier (a
  // third of a millisecond) so that the band-limited edge can lead in.
  //
  // What each tick asks for sounds from its first sample on:
  // - silence, when the tick process is off or the frequency is 0;
  // - a new frequency: a square wave of exactly that many whole hertz whose
  //   phase starts at the tick, high first (no edge there when the wave was
  //   already high);
  // - the frequency that is sounding already: the wave goes on unbroken, as
  //   the PC's timer does when it is given the divisor it is counting; a
  //   restart would click in the middle of a held pitch.
  // Every change, to silence as well, is a band-limited step.
  void Render(std::span<float> samples) noexcept;

  // Moves the tune against the stream from the next sample on. By a
  // positive count the tune moves on without the stream: the ticks of that
  // many samples run at once, unheard, as the stream lost that time (the
  // wave sounding goes on unbroken into whatever they leave sounding). By a
  // negative count the tune waits: the sound of the last tick holds that
  // many samples longer.
  void Shift(std::int64_t samples) noexcept;

  std::int64_t samplesRendered() const noexcept { return cursor_ > kLead ? cursor_ - kLead : 0; }
  // Ticks run so far: ticks 0 to ticksRun() - 1.
  std::int64_t ticksRun() const noexcept { return ticksRun_; }
  // What the last tick that ran asked for.
  ToneState lastTick() const noexcept { return lastTick_; }
  // How many more samples to render so that the next tick has run.
  std::int64_t SamplesUntilNextTick() const noexcept;

 private:
  static constexpr std::int64_t kLead = BandLimitedStep::kHalfWidthSamples;
  static constexpr std::size_t kEdgeCapacity = 64;
  static_assert((2 * kLead + 1) * 2 * kHighestToneHz / kToneSampleRateHz + 2 <=
                    static_cast<std::int64_t>(kEdgeCapacity),
                "the edges within one step's width must fit the ring");

  // An edge still within a step's width of the output: where the next
  // output sample lies on the step, in table points from the step's start
  // (kPointsPerSample a sample; exact, as the points per sample are a power
  // of two), and its height in units of kLevel.
  struct Edge {
    double stepPosition;
    int jump;
  };

  void Advance() noexcept;
  void EmitWaveEdgesBefore(std::int64_t sample) noexcept;
  void StartSound(ToneState state, std::int64_t sample) noexcept;
  // Adds the edge at sample origin + offset / scale (exactly) to those the
  // output sample after the cursor's lead sees.
  void Push(std::int64_t origin, std::int64_t offset, std::int64_t scale, int jump) noexcept;
  // The output sample kLead before the cursor.
  float OutputAt() noexcept;

  TickClient& client_;
  const BandLimitedStep& step_;
  std::int64_t cursor_ = 0;  // next sample whose edges and tick are due
  std::int64_t ticksRun_ = 0;
  std::int64_t nextTickSample_ = 0;
  // The stream's sample of the tune's sample 0, moved by Shift.
  std::int64_t tuneOrigin_ = 0;
  ToneState lastTick_{};
  // The wave that sounds from the last tick on.
  std::int64_t frequencyHz_ = 0;
  std::int64_t waveOrigin_ = 0;
  std::int64_t nextWaveEdge_ = 0;
  int level_ = 0;  // -1, 0 or +1 after the edges emitted so far
  // Edges still within a step's width of the output; older ones are
  // settled into settledLevel_.
  std::array<Edge, kEdgeCapacity> edges_{};
  std::size_t firstEdge_ = 0;
  std::size_t edgeCount_ = 0;
  int settledLevel_ = 0;
};

}  // namespace velqua
