/*
 * Music is recorded from strings, rendered to samples and packed into a WAV file, and the results
 * are checked at each of these stages. The sound is measured by peaks and zero crossings between
 * tick positions, not against stored samples. Rendering in blocks must give the very samples of
 * rendering in one go. The last tests write to a temporary folder of their own, which the fixture
 * removes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/tone_renderer.h"
#include "tools/music_render.h"
#include "tools/kit_error.h"
#include "tools/wav_file.h"
#include "tools/wav_output.h"

namespace velqua {
namespace {

// The largest magnitude in the samples from from up to but not including to; an empty range gives
// 0. The range must lie inside the samples, as the index is not checked.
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
  // An edge of the tone is spread over this many samples on either side, so the ranges below keep
  // that far away from the edges, and the music ends that much later than its last tick.
  const std::int64_t half = BandLimitedStep::kHalfWidthSamples;
  // The music starts at tick 1. The tone takes 262 ticks of the note's 299, the rest adds 300, and
  // the C another 299.
  const std::int64_t toneStart = TickStartSample(1), toneEnd = TickStartSample(1 + 262);
  const std::int64_t restEnd = TickStartSample(1 + 299 + 300);
  const std::int64_t end = TickStartSample(1 + 299 + 300 + 299);
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), end + half);
  EXPECT_LT(Peak(samples, 0, toneStart - half), 1e-6f) << "silence before the first entry";
  EXPECT_GT(Peak(samples, toneStart + half, toneEnd - half), 0.45f);
  EXPECT_LT(Peak(samples, toneEnd + half, restEnd - half), 1e-6f) << "the gap and the rest";
  // The C also ends with 37 ticks of gap, at a little over 82 samples a tick; 83 is rounded up so
  // that the range stays within the tone.
  EXPECT_GT(Peak(samples, restEnd + half, end - half - 37 * 83), 0.45f) << "the C";
  EXPECT_LT(Peak(samples, end + half - 1, end + half), 0.01f) << "settled at the end";
  // 1760 Hz: 2 x 1760 edges a second, about 0.27 s of them.
  int crossings = 0;
  // Starts one sample late because it looks back at k - 1. The number of pairs compared is the
  // sample count used for seconds below, and a tone crosses zero twice a period, hence the
  // division by 2.
  for (std::int64_t i = toneStart + half + 1; i < toneEnd - half; i++) {
    const auto k = static_cast<std::size_t>(i);
    crossings += (samples[k - 1] < 0) != (samples[k] < 0) ? 1 : 0;
  }
  const double seconds = static_cast<double>(toneEnd - toneStart - 2 * half - 1) / 48000.0;
  EXPECT_NEAR(crossings / seconds / 2, 1760.0, 5.0);
}

// Music without length gives no samples at all, not even the tail that otherwise follows the last
// tick.
TEST(MmlRender, NothingToRender) { EXPECT_TRUE(RenderRecording(RecordMusic({"P0"})).empty()); }

TEST(WavFile, HeaderAndSamples) {
  const std::vector<float> samples = {0.0f, 0.5f, -1.0f, 2.0f};
  const ByteString wav = MakeWavFile(samples, 48000);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(4, 4), ByteString("\x2C\x00\x00\x00", 4));  // 36 + 8
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // PCM, mono, 48000 Hz, 96000 bytes a second, 2 bytes a frame, 16 bits.
  EXPECT_EQ(wav.substr(16, 20), ByteString("\x10\x00\x00\x00\x01\x00\x01\x00\x80\xBB\x00\x00"
                                           "\x00\x77\x01\x00\x02\x00\x10\x00", 20));
  EXPECT_EQ(wav.substr(36, 8), ByteString("data\x08\x00\x00\x00", 8));
  // Full scale is 32767: 0.5 rounds to 16384 (4000h), -1 becomes -32767 (8001h), and 2.0 is held
  // at 7FFFh where it would otherwise wrap. The low byte comes first.
  EXPECT_EQ(wav.substr(44), ByteString("\x00\x00\x00\x40\x01\x80\xFF\x7F", 8));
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
  // Blocks reach the full size but do not exceed it, so a receiver can plan its buffer by this
  // constant.
  EXPECT_EQ(largest, kRenderBlockSamples);
  // Compared exactly, without a tolerance: the tone's state must carry over a block edge
  // unchanged.
  EXPECT_EQ(streamed, whole);
}

// A failed mkdtemp is a fatal failure in SetUp, which keeps the test body from running without a
// folder.
class WavOutputInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velqua-wav-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(WavOutputInFolder, WrittenAsMadeIsTheWholeFile) {
  const MusicRecording recording = RecordMusic({"T60 L2 O3 C E G"});
  const std::string path = (folder_ / "out.wav").string();
  WriteWavOutput(path, recording, {});
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration. The stream is
  // binary and the iterators skip nothing, so the bytes arrive as stored.
  const ByteString written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, MakeWavFile(RenderRecording(recording), kToneSampleRateHz));
}

TEST_F(WavOutputInFolder, MusicTooLongForAWavFileIsRefusedBeforeWriting) {
  // One tone held for 30 million ticks: some 14 hours.
  MusicRecording recording;
  recording.entries.push_back({EntryKind::Note, 100, 440, 1});
  // The entry's own numbers are small; only this end makes the music last 14 hours, and no samples
  // have to be rendered to know that.
  recording.endTick = 30'000'000;
  const std::string path = (folder_ / "long.wav").string();
  try {
    WriteWavOutput(path, recording, {});
    ADD_FAILURE() << "no failure";
  } catch (const KitFailure& failure) {
    EXPECT_STREQ(failure.what(),
                 "the music lasts 14 h 18 min; a WAV file holds at most 12 h 25 min of "
                 "48000 Hz 16-bit sound");
  }
  // Looked at after the exception, so even an empty or partly written file would fail the test.
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace velqua
