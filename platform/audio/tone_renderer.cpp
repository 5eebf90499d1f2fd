#include "platform/audio/tone_renderer.h"

#include <algorithm>

namespace velqua {

ToneRenderer::ToneRenderer(TickClient& client)
    : client_(client), step_(BandLimitedStep::Shared()) {}

std::int64_t ToneRenderer::SamplesUntilNextTick() const noexcept {
  // The next tick runs while the sample kLead before its start is rendered.
  return std::max<std::int64_t>(1, nextTickSample_ - kLead - samplesRendered() + 1);
}

void ToneRenderer::Render(std::span<float> samples) noexcept {
  while (cursor_ < kLead) {
    Advance();  // the lead-in before the stream's first sample
    OutputAt();
  }
  for (float& sample : samples) {
    Advance();
    sample = OutputAt();
  }
}

void ToneRenderer::Shift(std::int64_t samples) noexcept {
  tuneOrigin_ -= samples;
  nextTickSample_ -= samples;
}

// One step of the look-ahead cursor: the wave's edges before it, then the
// tick that begins on it (a tick discards the edges its entry cuts off).
void ToneRenderer::Advance() noexcept {
  const std::int64_t sample = cursor_;
  EmitWaveEdgesBefore(sample);
  // More than one tick only after a Shift that moved the tune on.
  while (nextTickSample_ <= sample) {
    lastTick_ = client_.Tick();
    ++ticksRun_;
    nextTickSample_ = tuneOrigin_ + TickStartSample(ticksRun_);
    StartSound(lastTick_, sample);
  }
  ++cursor_;
}

void ToneRenderer::EmitWaveEdgesBefore(std::int64_t sample) noexcept {
  if (frequencyHz_ == 0) {
    return;
  }
  // Edge k lies at waveOrigin_ + k x fs / (2 f); it is before the sample when
  // k x fs < (sample - waveOrigin_) x 2 f.
  const std::int64_t scale = 2 * frequencyHz_;
  const std::int64_t position = (sample - waveOrigin_) * scale;
  while (nextWaveEdge_ * kToneSampleRateHz < position) {
    Push(waveOrigin_, nextWaveEdge_ * kToneSampleRateHz, scale, -2 * level_);
    level_ = -level_;
    ++nextWaveEdge_;
  }
}

void ToneRenderer::StartSound(ToneState state, std::int64_t sample) noexcept {
  const bool audible =
      state.running && state.frequencyHz != 0 && state.frequencyHz <= kHighestToneHz;
  const std::int64_t frequencyHz = audible ? state.frequencyHz : 0;
  if (frequencyHz == frequencyHz_) {
    return;
  }
  const int level = frequencyHz == 0 ? 0 : 1;
  Push(sample, 0, 1, level - level_);
  level_ = level;
  frequencyHz_ = frequencyHz;
  waveOrigin_ = sample;
  nextWaveEdge_ = 1;
}

void ToneRenderer::Push(std::int64_t origin, std::int64_t offset, std::int64_t scale,
                        int jump) noexcept {
  if (jump == 0) {
    return;
  }
  // The edge lies within the sample before the cursor, or on it; the output
  // sample kLead before the cursor is the first it reaches: at distance
  // (cursor - edge) into the step, between 0 and 1 sample. The distance is
  // an exact fraction; one division rounds it, and each further sample adds
  // exactly one sample's points.
  const std::int64_t distance = (cursor_ - origin) * scale - offset;
  const double position = static_cast<double>(distance) / static_cast<double>(scale) *
                          BandLimitedStep::kPointsPerSample;
  // Ticks run together (after a Shift) put their edges on one sample: one
  // edge of their sum, so that any number of them fits.
  if (edgeCount_ > 0) {
    Edge& last = edges_[(firstEdge_ + edgeCount_ - 1) % kEdgeCapacity];
    if (last.stepPosition == position) {
      last.jump += jump;
      return;
    }
  }
  if (edgeCount_ == kEdgeCapacity) {
    // Cannot happen within kHighestToneHz (see the static_assert); settle
    // the oldest rather than write over it.
    settledLevel_ += edges_[firstEdge_].jump;
    firstEdge_ = (firstEdge_ + 1) % kEdgeCapacity;
    --edgeCount_;
  }
  edges_[(firstEdge_ + edgeCount_) % kEdgeCapacity] = {position, jump};
  ++edgeCount_;
}

float ToneRenderer::OutputAt() noexcept {
  // The output is the ideal level after every settled edge plus each recent
  // edge's band-limited step at the sample's distance from it.
  constexpr double kEnd =
      2.0 * BandLimitedStep::kHalfWidthSamples * BandLimitedStep::kPointsPerSample;
  while (edgeCount_ > 0 && edges_[firstEdge_].stepPosition >= kEnd) {
    settledLevel_ += edges_[firstEdge_].jump;
    firstEdge_ = (firstEdge_ + 1) % kEdgeCapacity;
    --edgeCount_;
  }
  double sum = settledLevel_;
  for (std::size_t i = 0; i < edgeCount_; ++i) {
    Edge& edge = edges_[(firstEdge_ + i) % kEdgeCapacity];
    sum += edge.jump * step_.AtPoint(edge.stepPosition);
    edge.stepPosition += BandLimitedStep::kPointsPerSample;
  }
  return static_cast<float>(kLevel * sum);
}

}  // namespace velqua
