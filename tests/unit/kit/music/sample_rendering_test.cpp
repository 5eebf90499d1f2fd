/*
 * Renders recordings to samples and checks where tones and silences fall, the pitch, and that
 * streaming in blocks gives the same samples as rendering at once. TickStartSample turns ticks
 * into the sample positions the checks are built on.
 */
#include "kit/music/sample_rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/tone_renderer.h"

namespace velqua {
namespace {

// Covers from up to but not including to, which must lie within the samples. An empty range gives
// 0.
float Peak(const std::vector<float>& samples, std::int64_t from, std::int64_t to) {
  float peak = 0;
  for (std::int64_t i = from; i < to; i++) {
    peak = std::max(peak, std::abs(samples[static_cast<std::size_t>(i)]));
  }
  return peak;
}

TEST(MmlRender, EachEntryOnItsExactSamples) {
  // A at the defaults: 262 ticks of 1760 Hz, 37 of gap; then a rest, then C.
  const std::vector<float> samples = RenderRecording(RecordMusic({"A", "P4", "C"}));
  // A level change is spread over this many samples on either side, so the ranges below keep that
  // far from each edge.
  const std::int64_t half = BandLimitedStep::kHalfWidthSamples;
  // The first entry starts at tick 1, not 0, which leaves the silence checked below.
  const std::int64_t toneStart = TickStartSample(1), toneEnd = TickStartSample(1 + 262);
  const std::int64_t restEnd = TickStartSample(1 + 299 + 300);
  const std::int64_t end = TickStartSample(1 + 299 + 300 + 299);
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), end + half);
  EXPECT_LT(Peak(samples, 0, toneStart - half), 1e-6f) << "silence before the first entry";
  EXPECT_GT(Peak(samples, toneStart + half, toneEnd - half), 0.45f);
  EXPECT_LT(Peak(samples, toneEnd + half, restEnd - half), 1e-6f) << "the gap and the rest";
  // Stops short of the C's own gap of 37 ticks, taken at 83 samples each.
  EXPECT_GT(Peak(samples, restEnd + half, end - half - 37 * 83), 0.45f) << "the C";
  EXPECT_LT(Peak(samples, end + half - 1, end + half), 0.01f) << "settled at the end";
  // 1760 Hz: 2 x 1760 edges a second, about 0.27 s of them.
  int crossings = 0;
  for (std::int64_t i = toneStart + half + 1; i < toneEnd - half; i++) {
    const auto k = static_cast<std::size_t>(i);
    crossings += (samples[k - 1] < 0) != (samples[k] < 0) ? 1 : 0;
  }
  // The time spanned by the pairs compared above. A period crosses zero twice, hence the division
  // by 2 below.
  const double seconds = static_cast<double>(toneEnd - toneStart - 2 * half - 1) / 48000.0;
  EXPECT_NEAR(crossings / seconds / 2, 1760.0, 5.0);
}

TEST(MmlRender, NothingToRender) {
  // P0 queues no entry, so not even the closing half width is rendered.
  EXPECT_TRUE(RenderRecording(RecordMusic({"P0"})).empty());
}

TEST(MmlRender, StreamedInBlocksAsWhole) {
  // Long enough for several blocks, with a tone across every block edge.
  const MusicRecording recording = RecordMusic({"T60 L1 O2 C D"});
  const std::vector<float> whole = RenderRecording(recording);
  ASSERT_GT(whole.size(), 3 * kRenderBlockSamples);
  ASSERT_EQ(static_cast<std::int64_t>(whole.size()), RenderedSamples(recording));
  std::vector<float> streamed;
  std::size_t largest = 0;
  RenderRecording(recording, [&](std::span<const float> block) {
    largest = std::max(largest, block.size());
    streamed.insert(streamed.end(), block.begin(), block.end());
  });
  EXPECT_EQ(largest, kRenderBlockSamples);
  // Exact equality, with no tolerance: the renderer's state has to carry over from block to block.
  EXPECT_EQ(streamed, whole);
}

}  // namespace
}  // namespace velqua
