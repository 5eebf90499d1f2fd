// The show's main flow on the simulated machine: the drain, the sampling
// loop, the keys that end it and the shutdown.
#include <gtest/gtest.h>

#include "tests/unit/show/show_rig.h"

namespace velqua {
namespace {

constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMillisecond;

// A picture with text and colours but no figure.
Picture Plain() {
  Picture picture;
  for (int column = 1; column <= 10; ++column) {
    picture.Set(12, column + 30, "NO FIGURES"[column - 1], 0x1E);
  }
  return picture;
}

void ExpectShutDown(const ShowRig& rig) {
  EXPECT_TRUE(IsCleared(rig.machine.display.shown));
  EXPECT_EQ(rig.console.screen.Attribute(), 0x07);
  EXPECT_EQ(rig.machine.display.givenBack, (CellPosition{1, 1}));
  EXPECT_EQ(rig.machine.streams.output, "");
}

TEST(ShowFlow, KeysWaitingBeforeTheDrainAreDiscarded) {
  ShowRig rig(Plain().File());
  rig.machine.keyboard.Type({'a', 30});
  rig.machine.keyboard.Type({0, 59});
  rig.machine.keyboard.Script(kSecond, {'x', 45});
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(rig.show.KeyText, "x");
  EXPECT_GE(rig.machine.now, kSecond);
  ExpectShutDown(rig);
}

TEST(ShowFlow, AnyReportedKeyEndsTheShow) {
  struct Case {
    const char* name;
    PcKey key;
    std::string keyText;
  };
  const Case cases[] = {
      {"a", {'a', 30}, "a"},
      {"Ctrl+C", {3, 46}, "\x03"},
      {"Esc", {27, 1}, "\x1B"},
      {"F1", {0, 59}, std::string("\0;", 2)},
      {"Up", {0, 72}, std::string("\0H", 2)},
      {"Alt+X", {0, 45}, std::string("\0-", 2)},
  };
  for (const Case& c : cases) {
    ShowRig rig(Plain().File());
    rig.machine.keyboard.Script(300 * kMillisecond, c.key);
    EXPECT_EQ(rig.Run(), 0) << c.name;
    EXPECT_EQ(rig.show.KeyText, c.keyText) << c.name;
    EXPECT_GE(rig.machine.now, 300 * kMillisecond) << c.name;
    ExpectShutDown(rig);
  }
}

TEST(ShowFlow, KeysThePollDoesNotReportDoNotEndIt) {
  ShowRig rig(Plain().File());
  rig.machine.keyboard.Script(100 * kMillisecond, {0, 0});    // Ctrl+Break
  rig.machine.keyboard.Script(200 * kMillisecond, {0, 141});  // Ctrl+Up
  rig.machine.keyboard.Script(300 * kMillisecond, {253, 0});
  rig.machine.keyboard.Script(600 * kMillisecond, {'q', 16});
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(rig.show.KeyText, "q");
  EXPECT_GE(rig.machine.now, 600 * kMillisecond);
  ExpectShutDown(rig);
}

// A key that the poll takes without reporting ends the drain at once; the
// key behind it ends the show in the first pass, whose probe is the first
// of the time of day's sequence.
TEST(ShowFlow, AnUnreportedKeyCutsTheDrainShort) {
  for (PcKey unreported : {PcKey{0, 141}, PcKey{253, 0}}) {
    ShowRig rig(Plain().File());
    rig.machine.clock.startHundredths = 9 * 360000 + 1234;
    rig.machine.keyboard.Type(unreported);
    rig.machine.keyboard.Type({'k', 37});
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.show.KeyText, "k");
    const CellPosition first = ProbesAt(rig.machine.clock.startHundredths, 1).front();
    EXPECT_EQ(rig.show.ProbeRow, first.row);
    EXPECT_EQ(rig.show.ProbeColumn, first.column);
    EXPECT_EQ(rig.machine.keyboard.polls, 2);
    ExpectShutDown(rig);
  }
}

TEST(ShowFlow, RedirectedInputIsReadWholeByTheDrain) {
  for (const std::string input : {"", "x", "typed ahead\n"}) {
    ShowRig rig(Plain().File());
    rig.machine.streams.inputIsConsole = false;
    rig.machine.streams.input = input;
    rig.machine.keyboard.Type({'a', 30});
    EXPECT_EQ(rig.Run(), 0) << input;
    EXPECT_EQ(rig.machine.streams.inputRead, input.size());
    EXPECT_EQ(rig.show.ProbeRow, 0) << "no pass ran";
    EXPECT_EQ(rig.show.PhraseCounter, 0) << "the tune never started";
    EXPECT_EQ(rig.machine.keyboard.Waiting(), 1u) << "the keyboard is not looked at";
    EXPECT_TRUE(rig.machine.display.shown == Plain().cells) << "the picture stays";
    EXPECT_EQ(rig.machine.streams.output, "");
  }
}

// Figures at the cells of the first probes animate in the order of the
// probes: a row then a column, two draws per pass.
TEST(ShowFlow, ProbesFollowTheSequenceOfTheTimeOfDay) {
  struct Case {
    const char* name;
    std::int64_t hundredths;
    std::size_t passes;
  };
  const Case cases[] = {
      {"midnight", 0, 5},
      {"noon", 43200 * 100 + 50, 5},
      {"the last hundredth of the day", 86399 * 100 + 99, 3},
      // The second row draw is 0F55555h / 2^24 = 0.95833331...: times 24
      // it is 22.9999995, which single-precision arithmetic would round
      // up to 23 and so probe row 24 instead of row 23.
      {"a product just below an integer", 179 * 100 + 69, 5},
  };
  for (const Case& c : cases) {
    const auto probes = ProbesAt(c.hundredths, static_cast<int>(c.passes));
    Picture picture = Plain();
    for (std::size_t i = 0; i < probes.size(); ++i) {
      picture.Set(probes[i].row, probes[i].column, i % 2 == 0 ? '<' : '>', 0x0F);
    }
    // A figure in row 1 or one stacked on another would change the course.
    for (const CellPosition& p : probes) {
      ASSERT_TRUE(p.row > 1 && picture.At(p.row - 1, p.column).character == 32) << c.name;
    }
    ShowRig rig(picture.File());
    rig.machine.clock.startHundredths = c.hundredths;
    rig.machine.keyboard.Script(5'600 * kMillisecond, {' ', 57});
    EXPECT_EQ(rig.Run(), 0);
    const auto starts =
        AnimationStarts(ChangesBeforeClear(rig.machine.display, picture.cells), picture);
    ASSERT_GE(starts.size(), probes.size()) << c.name;
    for (std::size_t i = 0; i < probes.size(); ++i) {
      EXPECT_EQ(starts[i], probes[i]) << c.name << ": probe " << i;
    }
  }
}

TEST(ShowFlow, KeyDuringAnAnimationEndsTheShowAfterIt) {
  const std::int64_t hundredths = FirstTimeWhoseProbe([](CellPosition p) { return p.row > 1; });
  const CellPosition figure = ProbesAt(hundredths, 1).front();
  const Picture picture = Plain().Set(figure.row, figure.column, '>', 0x0F);
  ShowRig rig(picture.File());
  rig.machine.clock.startHundredths = hundredths;
  rig.machine.keyboard.Script(300 * kMillisecond, {'a', 30});
  EXPECT_EQ(rig.Run(), 0);
  const auto changes = ChangesBeforeClear(rig.machine.display, picture.cells);
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes.back().cell, (Cell{'>', 0x0F}));
  const std::int64_t animationEnd =
      changes.front().timeNanoseconds + 6 * RetracePauseNanoseconds(200);
  EXPECT_GE(ClearTime(rig.machine.display).value_or(0), animationEnd);
  EXPECT_EQ(rig.show.KeyText, "a");
  ExpectShutDown(rig);
}

// Started with the cursor on the bottom row, the first screen operation
// scrolls the picture up one row.
TEST(ShowFlow, StartedOnTheBottomRowThePictureScrollsUpOnce) {
  const Picture picture = Patterned();
  ShowRig rig(picture.File());
  rig.machine.display.startCursor = CellPosition{25, 1};
  rig.machine.streams.inputIsConsole = false;
  EXPECT_EQ(rig.Run(), 0);
  const CellGrid& shown = rig.machine.display.shown;
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(CellOf(shown, row, column), picture.At(row + 1, column)) << row << "," << column;
    }
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    EXPECT_EQ(CellOf(shown, 24, column), (Cell{32, 0x07}));
    EXPECT_EQ(CellOf(shown, 25, column), picture.At(25, column));
  }
}

TEST(ShowFlow, AMissingPictureEndsTheShowBeforeAnythingElse) {
  ShowRig rig;
  rig.machine.streams.outputIsConsole = false;
  EXPECT_EQ(rig.Run(), 53);
  EXPECT_EQ(
      rig.machine.streams.output.rfind("\r\nFile not found in module VELQUA   at address ", 0), 0u)
      << rig.machine.streams.output;
  EXPECT_FALSE(rig.console.screen.OperationRan());
  EXPECT_EQ(rig.machine.keyboard.polls, 0);
}

}  // namespace
}  // namespace velqua
