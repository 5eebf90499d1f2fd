// A whole show rendered to WebM and MP4 and decoded again: its size and
// length, a dancing figure at its time, the tune's first edges, the end as
// the show leaves it, what players make of its timing, blinking text.
#include "kit/media/video_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kit/media/show_soundtrack.h"
#include "kit/picture/screen_image_file.h"
#include "kit/raster/raster_timeline.h"
#include "kit/raster/text_raster.h"
#include "platform/audio/tone_renderer.h"
#include "platform/vga_palette.h"
#include "tests/unit/kit/media/bundled_picture.h"
#include "tests/unit/kit/media/video_decoding.h"

namespace velqua {
namespace {

using testing::BundledPicture;
using testing::kEvening;

constexpr double kSecondsPerNanosecond = 1e-9;
constexpr double kEndHeldSeconds = 1.0;

// The pictures' clock of each container.
double TickSeconds(VideoContainer container) {
  return container == VideoContainer::WebM ? 0.001 : 0.01;
}

const char* SuffixOf(VideoContainer container) {
  return container == VideoContainer::WebM ? ".webm" : ".mp4";
}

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
  const double length = std::max(
      static_cast<double>(recording.endNanoseconds) * kSecondsPerNanosecond + kEndHeldSeconds,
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
  const double tick = TickSeconds(GetParam());
  const testing::DecodedPicture* justBefore = video.PictureAt(at - tick - 0.001);
  const testing::DecodedPicture* justAfter = video.PictureAt(at + tick + 0.001);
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
    EXPECT_NEAR(static_cast<double>(heard[i]), static_cast<double>(wanted[i]), 4.0) << "edge " << i;
  }
}

// The end as the show leaves it, the cursor given back and shown under the
// picture, held after the last picture; and no picture the container drops.
TEST_P(ShowVideo, EndsWithTheShowsEndStateCursorShown) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  ASSERT_FALSE(recording.frames.empty());
  const SimulatedDisplay::Frame& end = recording.frames.back();
  ASSERT_TRUE(end.cursor && end.cursor->visible);
  testing::VideoDecoding file(MakeShowVideo(recording, GetParam(), 1), SuffixOf(GetParam()));
  const testing::DecodedVideo video = file.Decode();
  EXPECT_EQ(video.discardedPackets, 0);
  const double endSeconds = static_cast<double>(end.timeNanoseconds) * kSecondsPerNanosecond;
  // The moments of the cursor's blink in which it is on, after the end.
  const IndexedImage shown = RasterizeTextScreen(end.cells, BlinkPhase{true, true}, end.cursor);
  const IndexedImage hidden = RasterizeTextScreen(end.cells, BlinkPhase{true, false}, end.cursor);
  int cursorSeen = 0;
  for (const testing::DecodedPicture& picture : video.pictures) {
    // A picture stands from the start of the tick its change fell in.
    const auto nanoseconds =
        static_cast<std::int64_t>((picture.seconds + TickSeconds(GetParam())) * 1e9) - 1;
    if (picture.seconds < endSeconds + TickSeconds(GetParam()) ||
        !BlinkPhaseAt(nanoseconds).cursorShown) {
      continue;
    }
    const CellPosition at = end.cursor->position;
    EXPECT_LT(CellDistance(picture, shown, at.row, at.column), 10.0) << picture.seconds;
    EXPECT_GT(CellDistance(picture, hidden, at.row, at.column), 5.0) << picture.seconds;
    cursorSeen++;
  }
  EXPECT_GT(cursorSeen, 0) << "the cursor shows after the show's end";
  ASSERT_FALSE(video.pictures.empty());
  EXPECT_GE(video.pictures.back().seconds, endSeconds);
}

// A player that reads a variable frame rate onto a fixed grid (ffmpeg's
// own `-i show.mp4 -f null -`) takes the rate the container suggests: no
// two pictures may fall on one of its slots, or they come out of order.
TEST_P(ShowVideo, NoTwoPicturesShareASlotOfTheRatePlayersGuess) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  testing::VideoDecoding file(MakeShowVideo(recording, GetParam(), 1), SuffixOf(GetParam()));
  const testing::DecodedVideo video = file.Decode();
  ASSERT_GT(video.guessedFrameRate, 0.0);
  ASSERT_GT(video.pictures.size(), 100u);
  for (std::size_t i = 1; i < video.pictures.size(); i++) {
    const double slot = std::round(video.pictures[i].seconds * video.guessedFrameRate);
    const double before = std::round(video.pictures[i - 1].seconds * video.guessedFrameRate);
    ASSERT_GT(slot, before) << "pictures at " << video.pictures[i - 1].seconds << " and "
                            << video.pictures[i].seconds << " s at " << video.guessedFrameRate
                            << " a second";
  }
}

// The sound leaves the headroom the lossy encoder needs: decoded to 16 bits
// nothing clips.
TEST_P(ShowVideo, SoundStaysWithinFullScale) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  testing::VideoDecoding file(MakeShowVideo(recording, GetParam(), 1), SuffixOf(GetParam()));
  const testing::DecodedVideo video = file.Decode();
  ASSERT_FALSE(video.sound.empty());
  float peak = 0;
  for (const float sample : video.sound) {
    peak = std::max(peak, std::abs(sample));
  }
  EXPECT_LT(peak, 0.9f);
  EXPECT_GT(peak, 0.3f) << "the tune is still heard";
}

// Blinking text in its off phase shows nothing of itself: the cells stay
// their background, with no ghost the encoder leaves behind. The text is
// on the bundled picture, whose figures dance around it.
TEST_P(ShowVideo, BlinkingTextLeavesNoGhostInItsOffPhase) {
  LoadedPicture picture = LoadPicture(ByteString(BundledPicture()));
  CellGrid& cells = picture.cells;
  constexpr int kRow = 25, kFirstColumn = 2;
  const std::string text = "Blinking text, bright on blue: VELQUA 1987 \xdb\xdb\xb0\xb1";
  const int columns = static_cast<int>(text.size());
  for (int i = 0; i < columns; i++) {
    cells[static_cast<std::size_t>(CellIndex(kRow, kFirstColumn + i))] = {
        static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), 0x9E};
  }
  const ShowRecording recording = RecordShow(MakeScreenImage(cells), kEvening);
  testing::VideoDecoding file(MakeShowVideo(recording, GetParam(), 1), SuffixOf(GetParam()));
  const testing::DecodedVideo video = file.Decode();
  const IndexedImage off = RasterizeTextScreen(cells, BlinkPhase{false, true});
  int offPictures = 0;
  double worst = 0;
  for (const testing::DecodedPicture& decoded : video.pictures) {
    const auto nanoseconds =
        static_cast<std::int64_t>((decoded.seconds + TickSeconds(GetParam())) * 1e9) - 1;
    if (BlinkPhaseAt(nanoseconds).charactersShown) {
      continue;
    }
    offPictures++;
    for (int x = (kFirstColumn - 1) * kCellWidthPixels;
         x < (kFirstColumn - 1 + columns) * kCellWidthPixels; x++) {
      for (int y = (kRow - 1) * kCellHeightPixels; y < kRow * kCellHeightPixels; y++) {
        worst = std::max(worst, std::abs(decoded.luma[static_cast<std::size_t>(y * off.width + x)] -
                                         LumaOf(off.At(x, y))));
      }
    }
  }
  EXPECT_GT(offPictures, 10);
  EXPECT_LT(worst, 10.0) << "the largest difference of luma in the off phase";
}

INSTANTIATE_TEST_SUITE_P(Containers, ShowVideo,
                         ::testing::Values(VideoContainer::WebM, VideoContainer::Mp4),
                         [](const auto& container) {
                           return container.param == VideoContainer::WebM ? "WebM" : "Mp4";
                         });

}  // namespace
}  // namespace velqua
