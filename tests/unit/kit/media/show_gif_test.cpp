// A show's GIF loop: where it starts and ends, so that it joins without a
// jump, in the phase of the blink too; and the GIF read back frame by frame.
#include "kit/media/show_gif.h"

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string_view>

#include "kit/media/gif_loop.h"
#include "kit/picture/screen_image_file.h"
#include "kit/raster/raster_timeline.h"
#include "kit/raster/text_raster.h"
#include "tests/unit/kit/media/bundled_picture.h"
#include "tests/unit/kit/media/gif_decoding.h"

namespace velqua {
namespace {

using testing::BundledPicture;
using testing::kEvening;

constexpr std::int64_t kSecond = 1'000'000'000;

// The screen at a moment in a phase of the blink.
IndexedImage ScreenIn(const ShowRecording& recording, std::int64_t nanoseconds, BlinkPhase phase) {
  const SimulatedDisplay::Frame& frame = FrameAt(recording.frames, nanoseconds);
  return RasterizeTextScreen(frame.cells, phase, frame.cursor);
}

CellGrid BundledCells() {
  return LoadPicture(ByteString(BundledPicture())).cells;
}

// The bundled picture with a row of blinking text under it.
CellGrid WithBlinkingRow() {
  CellGrid cells = BundledCells();
  for (int column = 10; column <= 30; column++) {
    cells[static_cast<std::size_t>(CellIndex(25, column))] = {'*', 0x9E};
  }
  return cells;
}

// Figures in green with a red mark above each: every first dance turns
// both cells bright white on black for good, so the screen never comes
// back as it began.
CellGrid FiguresThatChangeTheirCells(int figures) {
  CellGrid cells{};
  for (Cell& cell : cells) {
    cell = {' ', 0x07};
  }
  for (int i = 0; i < figures; i++) {
    cells[static_cast<std::size_t>(CellIndex(12, 10 + 12 * i))] = {'>', 0x0A};
    cells[static_cast<std::size_t>(CellIndex(11, 10 + 12 * i))] = {'#', 0x0C};
  }
  return cells;
}

CellGrid AFigureThatChangesItsCells() {
  return FiguresThatChangeTheirCells(1);
}

// Whether the characters' blink goes on across the join as the show's does
// (the cursor is hidden while the show runs): the phase shown just before
// the join is the one the loop begins with (that phase
// lasts longer once), or the loop is whole blink cycles from retrace to
// retrace. Anything else cuts a phase short: a flicker at every loop.
bool BlinkJoins(std::int64_t start, std::int64_t end) {
  const bool onRetraces =
      RetraceStart(RetracesBy(start)) == start && RetraceStart(RetracesBy(end)) == end;
  return BlinkPhaseAt(end - 1).charactersShown == BlinkPhaseAt(start).charactersShown ||
         (onRetraces && (RetracesBy(end) - RetracesBy(start)) % kRetracesPerBlinkCycle == 0);
}

struct LoopCase {
  const char* name;
  CellGrid (*picture)();
  int seconds;
  bool fromTheStart;  // the screen comes back as it began
};

const LoopCase kLoopCases[] = {
    {"bundled, 3 s", BundledCells, 3, true},
    {"bundled, 8 s", BundledCells, 8, true},
    {"bundled, whole show", BundledCells, 60, true},
    {"blinking row, 8 s", WithBlinkingRow, 8, true},
    {"blinking row, whole show", WithBlinkingRow, 60, true},
    // After the figure's first dance the screen is the same at the end of
    // each: the loop begins there.
    {"a figure that changes its cells, 8 s", AFigureThatChangesItsCells, 8, false},
    {"a figure that changes its cells, whole show", AFigureThatChangesItsCells, 60, false},
};

TEST(GifLoop, EndsAsItStartsInTheSamePhaseOfTheBlink) {
  for (const LoopCase& c : kLoopCases) {
    const ShowRecording recording = RecordShow(MakeScreenImage(c.picture()), kEvening);
    const std::int64_t limit = std::min(recording.endNanoseconds, c.seconds * kSecond);
    const GifLoop loop = FindGifLoop(recording, limit);
    ASSERT_TRUE(loop.joins) << c.name;
    EXPECT_EQ(loop.start == 0, c.fromTheStart) << c.name;
    EXPECT_LE(loop.end, limit) << c.name;
    EXPECT_GT(loop.end - loop.start, limit / 2) << c.name;
    for (const BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{false, false}}) {
      EXPECT_EQ(ScreenIn(recording, loop.end, phase), ScreenIn(recording, loop.start, phase))
          << c.name << ", blinking characters shown: " << phase.charactersShown;
    }
    const CellGrid& cells = FrameAt(recording.frames, loop.start).cells;
    if (std::any_of(cells.begin(), cells.end(),
                    [](const Cell& cell) { return cell.attribute & 0x80; })) {
      if (loop.blinkHeldFrom) {
        EXPECT_EQ(loop.heldPhase.charactersShown, BlinkPhaseAt(loop.start).charactersShown)
            << c.name;
        EXPECT_EQ(BlinkPhaseAt(*loop.blinkHeldFrom - 1), loop.heldPhase) << c.name;
      } else {
        EXPECT_TRUE(BlinkJoins(loop.start, loop.end)) << c.name;
      }
    }
  }
}

TEST(GifLoop, AScreenThatNeverComesBackDoesNotJoin) {
  // Three figures, each of whose first dances changes the screen, the last
  // of them after 3 s: within 8 s no two moments more than 4 s apart look
  // alike. The loop is then the whole, and says it does not join.
  const ShowRecording recording =
      RecordShow(MakeScreenImage(FiguresThatChangeTheirCells(3)), kEvening);
  const GifLoop loop = FindGifLoop(recording, 8 * kSecond);
  EXPECT_FALSE(loop.joins);
  EXPECT_EQ(loop.start, 0);
  EXPECT_EQ(loop.end, 8 * kSecond);
}

// The screens of the loop as the timeline gives them, each with its time.
struct Shown {
  std::int64_t from = 0, to = 0;
  std::size_t hash = 0;
};

std::size_t HashOf(const IndexedImage& image) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size()));
}

std::vector<Shown> PicturesOf(const ShowRecording& recording, const GifLoop& loop) {
  std::vector<Shown> pictures;
  RasterTimeline timeline(recording.frames);
  while (auto picture = timeline.Next(loop.end)) {
    if (!pictures.empty()) {
      pictures.back().to = picture->timeNanoseconds;
    }
    pictures.push_back({picture->timeNanoseconds, loop.end, HashOf(picture->image)});
  }
  return pictures;
}

constexpr std::int64_t kShortestDelay = 20'000'000;

// The GIF read back: it shows the loop's screens in their order and for
// their time, and what would follow its last frame is its first.
TEST(ShowGif, PlaysTheLoopAndJoins) {
  for (const LoopCase& c : kLoopCases) {
    const ShowRecording recording = RecordShow(MakeScreenImage(c.picture()), kEvening);
    const GifLoop loop =
        FindGifLoop(recording, std::min(recording.endNanoseconds, c.seconds * kSecond));
    const std::vector<GifFrame> frames = testing::GifFramesShown(MakeShowGif(recording, loop, 1));
    ASSERT_GT(frames.size(), 3u) << c.name;
    const int total =
        std::accumulate(frames.begin(), frames.end(), 0,
                        [](int sum, const GifFrame& f) { return sum + f.delayHundredths; });
    EXPECT_NEAR(total, static_cast<double>(loop.end - loop.start) / 1e7, 0.5) << c.name;
    // Each frame is a screen that stands within its time, or within the
    // shortest delay before it (a screen that stood less takes the place
    // of the one before).
    const std::vector<Shown> pictures = PicturesOf(recording, loop);
    std::int64_t at = loop.start;
    for (std::size_t i = 0; i < frames.size(); i++) {
      EXPECT_GE(frames[i].delayHundredths, 2) << c.name << ", frame " << i;
      const std::int64_t until = at + std::int64_t{frames[i].delayHundredths} * 10'000'000;
      const bool seen = std::any_of(pictures.begin(), pictures.end(), [&](const Shown& p) {
        return p.from < until && p.to > at - kShortestDelay && p.hash == HashOf(frames[i].image);
      });
      EXPECT_TRUE(seen) << c.name << ", frame " << i;
      at = until;
    }
  }
}

// A cell that blinks all through the loop, drawn in a colour of its own.
std::optional<int> BlinkingCell(const ShowRecording& recording, const GifLoop& loop) {
  for (int i = 0; i < kScreenCells; i++) {
    const Cell cell = FrameAt(recording.frames, loop.start).cells[static_cast<std::size_t>(i)];
    const bool seen = (cell.attribute & 0x0F) != (cell.attribute >> 4 & 0x07) &&
                      cell.character != ' ' && cell.character != 0 && cell.character != 0xFF;
    const bool kept =
        std::all_of(recording.frames.begin(), recording.frames.end(), [&](const auto& f) {
          return f.timeNanoseconds < loop.start || f.timeNanoseconds > loop.end ||
                 f.cells[static_cast<std::size_t>(i)] == cell;
        });
    if ((cell.attribute & 0x80) != 0 && seen && kept) {
      return i;
    }
  }
  return std::nullopt;
}

bool CellShown(const IndexedImage& image, int index, std::uint8_t foreground) {
  const int left = index % kScreenColumns * kCellWidthPixels;
  const int top = index / kScreenColumns * kCellHeightPixels;
  for (int y = top; y < top + kCellHeightPixels; y++) {
    for (int x = left; x < left + kCellWidthPixels; x++) {
      if (image.At(x, y) == foreground) {
        return true;
      }
    }
  }
  return false;
}

// Played round and round, a blinking cell shows and hides for whole phases
// of the blink: none is cut short at the join.
TEST(ShowGif, BlinkingCellsNeverFlickerAtTheJoin) {
  int checked = 0;
  for (const LoopCase& c : kLoopCases) {
    const ShowRecording recording = RecordShow(MakeScreenImage(c.picture()), kEvening);
    const GifLoop loop =
        FindGifLoop(recording, std::min(recording.endNanoseconds, c.seconds * kSecond));
    const std::optional<int> cell = BlinkingCell(recording, loop);
    if (!cell) {
      continue;
    }
    checked++;
    const auto foreground = static_cast<std::uint8_t>(
        FrameAt(recording.frames, loop.start).cells[static_cast<std::size_t>(*cell)].attribute &
        0x0F);
    std::vector<std::pair<bool, int>> phases;  // shown, hundredths
    for (const GifFrame& frame : testing::GifFramesShown(MakeShowGif(recording, loop, 1))) {
      const bool shown = CellShown(frame.image, *cell, foreground);
      if (!phases.empty() && phases.back().first == shown) {
        phases.back().second += frame.delayHundredths;
      } else {
        phases.emplace_back(shown, frame.delayHundredths);
      }
    }
    ASSERT_GT(phases.size(), 2u) << c.name;
    if (phases.front().first == phases.back().first) {  // one phase across the join
      phases.front().second += phases.back().second;
      phases.pop_back();
    }
    for (std::size_t i = 0; i < phases.size(); i++) {
      // 16 retraces are 22.9 hundredths; rounding takes off at most two.
      EXPECT_GE(phases[i].second, 20) << c.name << ", phase " << i << " of " << phases.size();
    }
  }
  EXPECT_GE(checked, 3);
}

TEST(ShowGif, ScaledFramesAreTheScaledScreens) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  const GifLoop loop = FindGifLoop(recording, 3 * kSecond);
  const std::vector<GifFrame> once = testing::GifFramesShown(MakeShowGif(recording, loop, 1));
  const std::vector<GifFrame> twice = testing::GifFramesShown(MakeShowGif(recording, loop, 2));
  ASSERT_EQ(once.size(), twice.size());
  for (std::size_t i = 0; i < once.size(); i++) {
    EXPECT_EQ(twice[i].image, ScaleImage(once[i].image, 2)) << "frame " << i;
    EXPECT_EQ(twice[i].delayHundredths, once[i].delayHundredths) << "frame " << i;
  }
}

}  // namespace
}  // namespace velqua
