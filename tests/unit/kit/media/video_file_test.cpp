// A whole show rendered to WebM and MP4 and decoded again: its size and
// length, a dancing figure at its time, and the tune's first edges.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/tone_renderer.h"
#include "platform/vga_palette.h"
#include "tests/unit/kit/media/bundled_picture.h"
#include "tests/unit/kit/media/video_decoding.h"
#include "kit/media/show_soundtrack.h"
#include "kit/raster/raster_timeline.h"
#include "kit/raster/text_raster.h"
#include "kit/media/video_file.h"

namespace velqua {
namespace {

using testing::BundledPicture;
using testing::kEvening;

constexpr double kSecondsPerNanosecond = 1e-9;

// The first frame after `after` in which a figure has turned into a slash.
struct Dance {
  std::int64_t timeNanoseconds;
  int row, column;
};

Dance FirstDanceAfter(const ShowRecording& recording, std::int64_t after) {
  for (std::size_t f = 1; f < recording.frames.size(); f++) {
    const auto& before = recording.frames[f - 1].cells;
    const auto& now = recording.frames[f].cells;
    for (int i = 0; i < kScreenCells; i++) {
      const auto at = static_cast<std::size_t>(i);
      const bool wasFigure = before[at].character == '<' || before[at].character == '>';
      const bool slash = now[at].character == '/' || now[at].character == '\\';
      if (recording.frames[f].timeNanoseconds > after && wasFigure && slash) {
        return {recording.frames[f].timeNanoseconds, i / kScreenColumns + 1,
                i % kScreenColumns + 1};
      }
    }
  }
  return {0, 0, 0};
}

double LumaOf(std::uint8_t index) {
  const Rgb& rgb = kVgaPalette[index];
  return 16.0 + (65.481 * rgb.red + 128.553 * rgb.green + 24.966 * rgb.blue) / 255.0;
}

// How far the decoded picture's luma is from the raster's over one cell.
double CellDistance(const testing::DecodedPicture& decoded, const IndexedImage& expected, int row,
                    int column) {
  double sum = 0;
  for (int y = 0; y < kCellHeightPixels; y++) {
    for (int x = 0; x < kCellWidthPixels; x++) {
      const int px = (column - 1) * kCellWidthPixels + x;
      const int py = (row - 1) * kCellHeightPixels + y;
      sum += std::abs(decoded.luma[static_cast<std::size_t>(py * expected.width + px)] -
                      LumaOf(expected.At(px, py)));
    }
  }
  return sum / (kCellWidthPixels * kCellHeightPixels);
}

// The samples where the square wave turns: a change of sign past half the
// amplitude from the last turn.
std::vector<std::int64_t> Edges(const std::vector<float>& sound, std::int64_t offset,
                                std::size_t count) {
  std::vector<std::int64_t> edges;
  int sign = 0;
  for (std::size_t i = 0; i < sound.size() && edges.size() < count; i++) {
    const int now = sound[i] > 0.25f ? 1 : sound[i] < -0.25f ? -1 : 0;
    if (now != 0 && now != sign) {
      edges.push_back(static_cast<std::int64_t>(i) + offset);
      sign = now;
    }
  }
  return edges;
}

class ShowVideo : public ::testing::TestWithParam<VideoContainer> {};

TEST_P(ShowVideo, DecodesToTheShowsPicturesAndTune) {
  const bool webm = GetParam() == VideoContainer::WebM;
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  testing::VideoDecoding file(MakeShowVideo(recording, GetParam(), 1), webm ? ".webm" : ".mp4");
  const testing::DecodedVideo video = file.Decode();
  EXPECT_EQ(video.videoCodec, webm ? "vp9" : "h264");
  EXPECT_EQ(video.audioCodec, webm ? "opus" : "aac");
  EXPECT_EQ(video.width, 720);
  EXPECT_EQ(video.height, 400);

  const std::vector<float> expected = ShowSoundtrack(recording);
  const double length =
      std::max(static_cast<double>(recording.endNanoseconds) * kSecondsPerNanosecond,
               static_cast<double>(expected.size()) / kToneSampleRateHz);
  EXPECT_NEAR(video.durationSeconds, length, 0.05);
  ASSERT_FALSE(video.pictures.empty());
  EXPECT_NEAR(video.pictures.front().seconds, 0.0, 0.001);

  const Dance dance = FirstDanceAfter(recording, 1'000'000'000);
  ASSERT_GT(dance.row, 0) << "a figure dances after the first second";
  const double at = static_cast<double>(dance.timeNanoseconds) * kSecondsPerNanosecond;
  const IndexedImage before =
      RasterizeTextScreen(FrameAt(recording.frames, dance.timeNanoseconds - 1).cells);
  const IndexedImage during =
      RasterizeTextScreen(FrameAt(recording.frames, dance.timeNanoseconds).cells);
  const testing::DecodedPicture* justBefore = video.PictureAt(at - 0.002);
  const testing::DecodedPicture* justAfter = video.PictureAt(at + 0.002);
  ASSERT_NE(justBefore, nullptr);
  ASSERT_NE(justAfter, nullptr);
  EXPECT_LT(CellDistance(*justBefore, before, dance.row, dance.column), 10.0) << "the figure";
  EXPECT_LT(CellDistance(*justAfter, during, dance.row, dance.column), 10.0) << "the slash";
  EXPECT_GT(CellDistance(*justAfter, before, dance.row, dance.column), 15.0) << "it moved";

  // The tune's first edges where the tone renderer puts them, to within
  // what the lossy codec blurs: a few samples (they decode to the very
  // samples here, with this Debian's encoders).
  const auto start =
      static_cast<std::int64_t>(std::lround(video.soundStartSeconds * kToneSampleRateHz));
  const std::vector<std::int64_t> wanted = Edges(expected, 0, 8);
  const std::vector<std::int64_t> heard = Edges(video.sound, start, 8);
  ASSERT_EQ(wanted.size(), 8u);
  ASSERT_EQ(heard.size(), 8u);
  for (std::size_t i = 0; i < wanted.size(); i++) {
    EXPECT_NEAR(static_cast<double>(heard[i]), static_cast<double>(wanted[i]), 4.0)
        << "edge " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, ShowVideo,
                         ::testing::Values(VideoContainer::WebM, VideoContainer::Mp4),
                         [](const auto& container) {
                           return container.param == VideoContainer::WebM ? "WebM" : "Mp4";
                         });

}  // namespace
}  // namespace velqua
