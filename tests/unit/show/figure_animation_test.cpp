// The figures' animation as the display shows it, on simulated time.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "tests/unit/show/show_rig.h"

namespace velqua {
namespace {

constexpr std::int64_t kPause = RetracePauseNanoseconds(200);
constexpr std::int64_t kMillisecond = 1'000'000;

// A show whose first probe lands on a figure, stopped by a key typed while
// that figure animates.
struct FigureRun {
  Picture picture;
  CellPosition figure;
  ShowRig rig;
  int exitCode;

  template <typename Where>
  FigureRun(char character, Where where, Picture base = Picture())
      : picture(base), rig(std::nullopt) {
    const std::int64_t hundredths = FirstTimeWhoseProbe(where);
    figure = ProbesAt(hundredths, 1).front();
    picture.Set(figure.row, figure.column, character, 0x4A);
    rig.machine.files.entries["VELQUA.SCR"].bytes = picture.File();
    rig.machine.clock.startHundredths = hundredths;
    rig.machine.keyboard.Script(300 * kMillisecond, {'k', 37});
    exitCode = rig.Run();
  }
  std::vector<CellChange> Changes() const {
    return ChangesBeforeClear(rig.machine.display, picture.cells);
  }
};

// What the cell above and the figure's cell show after each frame, and
// when, in pauses from the first frame.
struct Shown {
  char above;
  char figure;
  int pauses;
};

TEST(FigureAnimation, PlaysSixFramesHeldByTheirPauses) {
  struct Case {
    char figure;
    std::vector<Shown> frames;
  };
  const Case cases[] = {
      {'<',
       {{'X', '/', 0},
        {'\\', '/', 1},
        {'\\', ' ', 1},
        {'\\', '/', 4},
        {' ', '/', 4},
        {' ', '<', 5}}},
      {'>',
       {{'X', '\\', 0},
        {'/', '\\', 1},
        {'/', ' ', 1},
        {'/', '\\', 4},
        {' ', '\\', 4},
        {' ', '>', 5}}},
  };
  for (const Case& c : cases) {
    // The cell above holds text in colour; both cells end bright white on
    // black.
    auto atRow = [](CellPosition p) { return p.row > 1 && p.row < 24; };
    const std::int64_t hundredths = FirstTimeWhoseProbe(atRow);
    const CellPosition at = ProbesAt(hundredths, 1).front();
    Picture base = Patterned();
    base.Set(at.row - 1, at.column, 'X', 0x1E);
    FigureRun run(c.figure, atRow, base);
    ASSERT_EQ(run.exitCode, 0);
    const auto changes = run.Changes();
    ASSERT_EQ(changes.size(), c.frames.size()) << c.figure;
    char above = 'X';
    char figure = c.figure;
    const std::int64_t start = changes.front().timeNanoseconds;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      const CellChange& change = changes[i];
      ASSERT_EQ(change.column, at.column);
      (change.row == at.row ? figure : above) = static_cast<char>(change.cell.character);
      EXPECT_EQ(change.cell.attribute, 0x0F);
      EXPECT_EQ(above, c.frames[i].above) << c.figure << " frame " << i + 1;
      EXPECT_EQ(figure, c.frames[i].figure) << c.figure << " frame " << i + 1;
      EXPECT_EQ(change.timeNanoseconds - start, c.frames[i].pauses * kPause)
          << c.figure << " frame " << i + 1;
    }
    // The sixth pause ends the animation; only then is the key taken.
    EXPECT_GE(*ClearTime(run.rig.machine.display), start + 6 * kPause);
    for (const SimulatedDisplay::Frame& frame : run.rig.machine.display.frames) {
      if (frame.timeNanoseconds >= start && !IsCleared(frame.cells)) {
        ASSERT_TRUE(frame.cursor.has_value());
        EXPECT_FALSE(frame.cursor->visible) << "the cursor shows during the animation";
      }
    }
  }
}

// Dances that follow each other closely, the probes between them taking a
// few looks at the keyboard: every dance's first frame still stands for a
// whole pause, none borrowed from the time the probes took.
TEST(FigureAnimation, EveryDanceHoldsItsFirstFrameForAWholePause) {
  // Figures in every other row, so that no dance writes over another figure.
  Picture picture;
  for (int row = 2; row <= 24; row += 2) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      picture.Set(row, column, column % 2 == 0 ? '<' : '>');
    }
  }
  ShowRig rig(picture.File());
  rig.machine.keyboard.Script(10'000 * kMillisecond, {'k', 37});
  ASSERT_EQ(rig.Run(), 0);
  const auto changes = ChangesBeforeClear(rig.machine.display, picture.cells);
  const auto starts = AnimationStarts(changes, picture);
  ASSERT_GE(starts.size(), 3u);
  // A dance begins where a figure turns into a slash; its second frame
  // writes the cell above.
  int dances = 0;
  std::int64_t lastEnd = 0;
  Picture now = picture;
  for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
    const CellChange& first = changes[i];
    const std::uint8_t was = now.At(first.row, first.column).character;
    now.Set(first.row, first.column, static_cast<char>(first.cell.character), first.cell.attribute);
    if ((was != '<' && was != '>') || first.cell.character == was) {
      continue;
    }
    ++dances;
    ASSERT_EQ(changes[i + 1].row, first.row - 1);
    EXPECT_GT(first.timeNanoseconds, lastEnd) << "dance " << dances << " began as one ended";
    EXPECT_EQ(changes[i + 1].timeNanoseconds - first.timeNanoseconds, kPause)
        << "dance " << dances << " at " << first.row << "," << first.column;
    lastEnd = first.timeNanoseconds + 6 * kPause;
  }
  EXPECT_EQ(dances, static_cast<int>(starts.size()));
}

TEST(FigureAnimation, EdgesOfTheScreenAnimateInPlace) {
  struct Case {
    const char* name;
    bool (*where)(CellPosition);
  };
  const Case cases[] = {
      {"row 24", [](CellPosition p) { return p.row == 24; }},
      {"row 2", [](CellPosition p) { return p.row == 2; }},
      {"column 80", [](CellPosition p) { return p.row > 1 && p.column == 80; }},
      {"column 1", [](CellPosition p) { return p.row > 1 && p.column == 1; }},
  };
  for (const Case& c : cases) {
    FigureRun run('<', c.where, Patterned());
    EXPECT_EQ(run.exitCode, 0) << c.name;
    const auto changes = run.Changes();
    EXPECT_EQ(changes.size(), 6u) << c.name;
    for (const CellChange& change : changes) {
      EXPECT_EQ(change.column, run.figure.column) << c.name;
      EXPECT_TRUE(change.row == run.figure.row || change.row == run.figure.row - 1) << c.name;
    }
  }
}

// The lower of two stacked figures writes over the upper one, which is gone
// for good: later probes of its cell find a blank.
TEST(FigureAnimation, StackedFiguresLoseTheUpperOne) {
  auto lower = [](CellPosition p) { return p.row > 2; };
  const std::int64_t hundredths = FirstTimeWhoseProbe(lower);
  const CellPosition at = ProbesAt(hundredths, 1).front();
  Picture picture = Picture().Set(at.row - 1, at.column, '<', 0x0F).Set(at.row, at.column, '<');
  ShowRig rig(picture.File());
  rig.machine.clock.startHundredths = hundredths;
  rig.machine.keyboard.Script(4'000 * kMillisecond, {'k', 37});
  EXPECT_EQ(rig.Run(), 0);
  const auto changes = ChangesBeforeClear(rig.machine.display, picture.cells);
  ASSERT_GE(changes.size(), 6u);
  // Its own animation would put "/" in its cell and "\\" above it.
  for (const CellChange& change : changes) {
    EXPECT_EQ(change.column, at.column);
    EXPECT_GE(change.row, at.row - 1) << "the upper figure animated";
    if (change.row == at.row - 1) {
      EXPECT_NE(change.cell.character, '/') << "the upper figure animated";
    }
  }
  const Cell upper =
      CellOf(rig.machine.display.frames.at(rig.machine.display.frames.size() - 2).cells, at.row - 1,
             at.column);
  EXPECT_EQ(upper, (Cell{' ', 0x0F}));
}

// The animations run on a screen set up by hand, with the figure at
// (10, 40), so that a handler of the test's own can watch them.
constexpr std::int16_t kRow = 10;
constexpr std::int16_t kColumn = 40;

struct DirectRig {
  ShowRig rig{Picture().Set(kRow, kColumn, '<', 0x4A).File()};
  Console& console = rig.console;

  Cell Figure() const { return CellOf(console.screen.Cells(), kRow, kColumn); }
  Cell Above() const { return CellOf(console.screen.Cells(), kRow - 1, kColumn); }
  int Run(const std::function<void()>& animations) {
    return console.lifetime.StartProgram([&] {
      console.image.LoadScreenImage(kPictureFileName);
      console.screen.SetColor(15, 0);
      animations();
    });
  }
};

// A handler that runs at every step boundary (it latches the event again
// each time) records them: "." a boundary, and before it what happened since
// the last one: "c" the cursor moved, "w" a cell was written, "z" time went
// by. A frame is a cursor move and a write, each behind a boundary; a pause
// has one boundary before the call and two inside, around its wait; the
// procedure has one more before it returns.
TEST(FigureAnimation, EveryOperationAndPauseHasItsStepBoundary) {
  auto expected = [] {
    std::string trace;
    for (int pauses : {1, 0, 3, 0, 1, 1}) {
      trace += ".c.w";
      for (int pause = 0; pause < pauses; ++pause) {
        trace += "..z.";
      }
    }
    return trace + ".";
  };
  DirectRig direct;
  Console& console = direct.console;
  struct Seen {
    CellPosition cursor;
    Cell figure;
    Cell above;
    std::int64_t now;
  };
  auto look = [&] {
    return Seen{console.screen.Cursor(), direct.Figure(), direct.Above(), direct.rig.machine.now};
  };
  Seen last{};
  std::string trace;
  auto watch = [&] {
    const Seen seen = look();
    if (seen.figure != last.figure || seen.above != last.above) {
      trace += 'w';
    } else if (seen.cursor != last.cursor) {
      trace += 'c';
    }
    if (seen.now != last.now) {
      trace += 'z';
    }
    trace += '.';
    last = seen;
    console.event.latched = true;
  };
  Show& show = direct.rig.show;
  EXPECT_EQ(direct.Run([&] {
    console.event.ArmMusicEvent(2, watch);
    console.event.latched = true;
    console.event.EnableMusicEvent();
    last = look();
    // The same figure twice, then the other animation on its cell.
    show.AnimateLeftFigure(kRow, kColumn);
    trace += '|';
    show.AnimateLeftFigure(kRow, kColumn);
    trace += '|';
    show.AnimateRightFigure(kRow, kColumn);
  }),
            0);
  EXPECT_EQ(trace, expected() + "|" + expected() + "|" + expected());
  EXPECT_EQ(direct.Figure(), (Cell{'>', 0x0F}));
}

// The tune's last music event comes at 0.6 s, while frame 3 stands (from
// 1 to 4 pauses): the handler ends the show at the boundary after the
// fourth pause, and the two cells keep what frames 2 and 3 wrote.
TEST(FigureAnimation, TheTuneEndingMidAnimationLeavesTheLastFrame) {
  DirectRig direct;
  Console& console = direct.console;
  Show& show = direct.rig.show;
  EXPECT_EQ(direct.Run([&] {
    console.event.ArmMusicEvent(2, [&] { show.OnMusicLow(); });
    console.event.EnableMusicEvent();
    show.PhraseCounter = 11;  // the next run is the one that ends the tune
    console.player.PlayMusic("MBT100L4CCC");
    show.AnimateLeftFigure(kRow, kColumn);
    ADD_FAILURE() << "the animation ran to its end";
  }),
            0);
  EXPECT_EQ(show.PhraseCounter, 12);
  EXPECT_EQ(direct.rig.machine.now, 4 * kPause);
  EXPECT_EQ(CellOf(direct.rig.machine.display.shown, kRow - 1, kColumn), (Cell{'\\', 0x0F}));
  EXPECT_EQ(CellOf(direct.rig.machine.display.shown, kRow, kColumn), (Cell{' ', 0x0F}));
  EXPECT_EQ(direct.rig.machine.display.wholeClears, 0);
}

TEST(FigureAnimation, AFigureInRowOneFailsAfterItsFirstFrame) {
  for (char figure : {'<', '>'}) {
    std::string reports[2];
    for (std::string& report : reports) {
      auto rowOne = [](CellPosition p) { return p.row == 1; };
      const std::int64_t hundredths = FirstTimeWhoseProbe(rowOne);
      const CellPosition at = ProbesAt(hundredths, 1).front();
      ShowRig rig(Picture().Set(at.row, at.column, figure).File());
      rig.machine.clock.startHundredths = hundredths;
      rig.machine.keyboard.Script(5'000 * kMillisecond, {'k', 37});  // for the prompt
      EXPECT_EQ(rig.Run(), 5);
      const char first = figure == '<' ? '/' : '\\';
      EXPECT_EQ(CellOf(rig.machine.display.shown, at.row, at.column),
                (Cell{static_cast<std::uint8_t>(first), 0x0F}));
      const auto changes =
          ChangesBeforeClear(rig.machine.display, Picture().Set(at.row, at.column, figure).cells);
      ASSERT_EQ(changes.size(), 1u);
      EXPECT_GE(rig.machine.now, changes.front().timeNanoseconds + kPause);
      report = rig.machine.streams.output;
    }
    EXPECT_TRUE(std::regex_match(
        reports[0],
        std::regex("\r\nIllegal function call in module VELQUA   at address "
                   "[0-9A-F]{4}:[0-9A-F]{4}\r\n\r\nHit any key to return to system\r\n")))
        << reports[0];
    EXPECT_EQ(reports[0], reports[1]) << "the call site is the same in every run";
  }
}

}  // namespace
}  // namespace velqua
