/*
 * Turns a recording into float samples by letting a ToneRenderer draw its ticks from a TickReplay.
 * The length in samples is worked out before rendering, and the block loop runs until that count
 * has gone to the sink. AppendRendering and the vector overload are built on that loop, so they
 * give the same samples.
 */
#include "kit/music/sample_rendering.h"

#include <algorithm>

#include "kit/music/tick_replay.h"
#include "platform/audio/tone_renderer.h"

namespace velqua {

std::int64_t RenderedSamples(const MusicRecording& recording) {
  const std::int64_t length = TickReplay(recording).Length();
  // The last tone edge spreads half a step width past the final tick, so that tail is added; an
  // empty recording has no edge and stays at 0.
  return length == 0 ? 0 : TickStartSample(length) + BandLimitedStep::kHalfWidthSamples;
}

void RenderRecording(const MusicRecording& recording,
                     const std::function<void(std::span<const float>)>& sink) {
  TickReplay client(recording);
  ToneRenderer renderer(client);
  std::vector<float> block(kRenderBlockSamples);
  for (std::int64_t left = RenderedSamples(recording); left > 0;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
    // The span views the one reused block, so a sink must use or copy the samples before it
    // returns. A length of 48001 arrives as 48000 samples and then 1.
    const std::span<float> samples(block.data(), count);
    renderer.Render(samples);
    sink(samples);
    left -= static_cast<std::int64_t>(count);
  }
}

void AppendRendering(const MusicRecording& recording, std::vector<float>& samples) {
  // Reserving the whole length first keeps the inserts below from reallocating block after block.
  samples.reserve(samples.size() + static_cast<std::size_t>(RenderedSamples(recording)));
  RenderRecording(recording, [&samples](std::span<const float> block) {
    samples.insert(samples.end(), block.begin(), block.end());
  });
}

std::vector<float> RenderRecording(const MusicRecording& recording) {
  std::vector<float> samples;
  AppendRendering(recording, samples);
  return samples;
}

}  // namespace velqua
