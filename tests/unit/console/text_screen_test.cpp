/*
 * Checks TextScreen: colours, cursor, printing with wrap and scroll, reading cells, clearing, and
 * the opening and closing of the screen. Calls change the cells and cursor that the screen keeps,
 * and the simulated display records what it was shown. Five operations share one rule: the first
 * to run carries out a scroll left pending by OpenTextScreen and lets CloseTextScreen give the
 * cursor back. StoreByte and Show stand outside that rule, so tests use them to prepare a picture.
 * Cases that raise an error use a ConsoleRig of their own, because the error ends the simulated
 * program.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/unit/console/console_rig.h"

namespace velqua {
namespace {

constexpr int kIllegalFunctionCall = 5;

// Each row r holds the letter '@' + r (A on row 1 to Y on row 25), so that a
// scroll shows in the cells.
void FillWithRowLetters(TextScreen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Even bytes are characters, so the index is doubled and attributes stay as they were. Going
      // through StoreByte keeps a pending scroll pending, which PrintText would not.
      screen.StoreByte(CellIndex(row, column) * 2, static_cast<std::uint8_t>('@' + row));
    }
  }
  screen.Show();
}

class TextScreenTest : public ::testing::Test {
 protected:
  // Declared first because the two references below point into it; the test framework builds a new
  // fixture for every test.
  ConsoleRig rig;
  TextScreen& screen = rig.console.screen;
  SimulatedDisplay& display = rig.machine.display;

  void FillRowsWithLetters() { FillWithRowLetters(screen); }
  Cell At(int row, int column) const {
    return screen.Cells()[static_cast<std::size_t>(CellIndex(row, column))];
  }
};

// --- SetColor ---------------------------------------------------------------

struct ColorCase {
  std::int16_t foreground;
  std::int16_t background;
  std::uint8_t attribute;
};

// The low four bits of the foreground go in bits 0 to 3, the background modulo 8 in bits 4 to 6,
// and a foreground of 16 or more sets bit 7. So 14 on 9 gives 0Eh + 10h = 1Eh, and 23 on 7 gives
// 07h + 70h + 80h = F7h. The getters still return the numbers as passed, not the reduced ones.
TEST_F(TextScreenTest, SetColorFormsTheAttribute) {
  const ColorCase cases[] = {
      {15, 0, 0x0F}, {7, 0, 0x07}, {14, 9, 0x1E}, {31, 15, 0xFF},
      {16, 0, 0x80}, {0, 8, 0x00}, {23, 7, 0xF7}, {0, 0, 0x00},
  };
  for (const ColorCase& c : cases) {
    screen.SetColor(c.foreground, c.background);
    EXPECT_EQ(screen.Attribute(), c.attribute) << c.foreground << " on " << c.background;
    EXPECT_EQ(screen.Foreground(), c.foreground);
    EXPECT_EQ(screen.Background(), c.background);
  }
}

TEST_F(TextScreenTest, SetColorOmittedArgumentKeepsItsValue) {
  screen.SetColor(1, 2);
  screen.SetColor(14, std::nullopt);
  // The background 2 stays from the first call: 20h + 0Eh.
  EXPECT_EQ(screen.Attribute(), 0x2E);
  screen.SetColor(std::nullopt, 4);
  EXPECT_EQ(screen.Attribute(), 0x4E);
}

TEST_F(TextScreenTest, SetColorOutOfRangeRaisesFiveAndChangesNothing) {
  // Where one argument is valid, as the 0 in {0, 16}, it must not take effect either, so both are
  // checked before anything is stored.
  const ColorCase cases[] = {{32, 0, 0}, {0, 16, 0}, {-1, 0, 0}, {0, -1, 0}, {-32768, 0, 0}};
  for (const ColorCase& c : cases) {
    ConsoleRig fresh;
    EXPECT_EQ(fresh.RunQuietly([&] {
      fresh.console.screen.SetColor(14, 1);
      fresh.console.screen.SetColor(c.foreground, c.background);
    }),
              kIllegalFunctionCall)
        << c.foreground << " on " << c.background;
    // Still 14 on 1, from the call before the refused one.
    EXPECT_EQ(fresh.console.screen.Attribute(), 0x1E);
  }
}

TEST_F(TextScreenTest, SetColorLeavesCellsOnScreenAlone) {
  screen.PrintText("a");
  screen.SetColor(15, 1);
  EXPECT_EQ(At(1, 1), (Cell{'a', 0x07}));
  screen.PrintText("b");
  EXPECT_EQ(At(1, 2), (Cell{'b', 0x1F}));
}

// --- SetCursor --------------------------------------------------------------

TEST_F(TextScreenTest, SetCursorMovesAndShowsOrHidesTheCursor) {
  screen.SetCursor(25, 80, 0);
  EXPECT_EQ(screen.Cursor(), (CellPosition{25, 80}));
  EXPECT_EQ(display.cursor, (DisplayCursor{{25, 80}, false}));
  screen.SetCursor(3, 7, 1);
  EXPECT_EQ(display.cursor, (DisplayCursor{{3, 7}, true}));
  // Row 3 and the visible state are carried over from the call before; only the column changes.
  screen.SetCursor(std::nullopt, 9, std::nullopt);
  EXPECT_EQ(display.cursor, (DisplayCursor{{3, 9}, true}));
  screen.SetCursor(std::nullopt, std::nullopt, 0);
  EXPECT_EQ(display.cursor, (DisplayCursor{{3, 9}, false}));
}

TEST_F(TextScreenTest, SetCursorOutOfRangeRaisesFive) {
  struct Case {
    Arg16 row, column, visible;
  };
  // In the last case the column alone is given and is still checked; omitting the others does not
  // excuse it. The visible argument takes 0 or 1 and nothing else.
  const Case cases[] = {{0, 5, 0}, {26, 1, 0}, {5, 0, 0},  {5, 81, 0},
                        {5, 5, 2}, {-1, 5, 0}, {5, 5, -1}, {std::nullopt, 81, std::nullopt}};
  for (const Case& c : cases) {
    ConsoleRig fresh;
    EXPECT_EQ(fresh.RunQuietly([&] {
      fresh.console.screen.SetCursor(2, 2, 1);
      fresh.console.screen.SetCursor(c.row, c.column, c.visible);
    }),
              kIllegalFunctionCall)
        << c.row.value_or(-99) << "," << c.column.value_or(-99) << "," << c.visible.value_or(-99);
    // The position and visibility set by the accepted call survive, so a refused call moves
    // nothing.
    EXPECT_EQ(fresh.console.screen.Cursor(), (CellPosition{2, 2}));
    EXPECT_TRUE(fresh.console.screen.CursorVisible());
  }
}

// --- PrintText --------------------------------------------------------------

struct PrintCase {
  const char* name;
  CellPosition start;
  std::vector<std::string> texts;
  std::vector<std::pair<CellPosition, char>> expected;
  // Column 81 stands for a full row whose line end has not been carried out yet.
  CellPosition cursor;
  int scrolls;  // how far rows 1-24 moved up
};

TEST_F(TextScreenTest, PrintTextPlacesTextAndWrapsAsTheLineRuleSays) {
  const std::string eighty(80, '*');
  // Text longer than the rest of its row gets a line end first: at column 79 two places are left,
  // so "ab" stays and leaves the cursor at 81, while "abc" starts on the next row. From column 1 a
  // long text is written at once and runs on, so 84 characters end at column 4 of the next row.
  // Leaving row 24 or row 25 scrolls rows 1 to 24 and continues on row 24.
  const PrintCase cases[] = {
      {"fits on the bottom row", {24, 5}, {"/"}, {{{24, 5}, '/'}}, {24, 6}, 0},
      {"deferred wrap", {10, 80}, {"/"}, {{{10, 80}, '/'}}, {10, 81}, 0},
      {"next text after column 81",
       {10, 80},
       {"/", "x"},
       {{{10, 80}, '/'}, {{11, 1}, 'x'}},
       {11, 2},
       0},
      {"empty text", {3, 79}, {""}, {{{3, 79}, 'C'}}, {3, 79}, 0},
      {"does not fit", {3, 79}, {"abc"}, {{{4, 1}, 'a'}, {{4, 3}, 'c'}, {{3, 79}, 'C'}}, {4, 4}, 0},
      {"just fits", {3, 79}, {"ab"}, {{{3, 79}, 'a'}, {{3, 80}, 'b'}}, {3, 81}, 0},
      {"long text from column 1",
       {2, 1},
       {eighty + "tail"},
       {{{2, 80}, '*'}, {{3, 1}, 't'}, {{3, 4}, 'l'}},
       {3, 5},
       0},
      {"wrap off the bottom row scrolls",
       {24, 80},
       {"/", "x"},
       {{{23, 80}, '/'}, {{24, 1}, 'x'}, {{24, 2}, ' '}, {{25, 1}, 'Y'}},
       {24, 2},
       1},
      {"row 25 is written without a scroll", {25, 5}, {"q"}, {{{25, 5}, 'q'}}, {25, 6}, 0},
      {"a line end on row 25 scrolls rows 1-24",
       {25, 80},
       {"/", "x"},
       {{{25, 80}, '/'}, {{24, 1}, 'x'}, {{25, 1}, 'Y'}},
       {24, 2},
       1},
      {"too long for the rest of row 24",
       {24, 78},
       {"abcd"},
       {{{24, 1}, 'a'}, {{23, 78}, 'X'}},
       {24, 5},
       1},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig fresh;
    TextScreen& s = fresh.console.screen;
    // Letters in place beforehand let a case check cells that must stay untouched, such as the C
    // at row 3, column 79.
    FillWithRowLetters(s);
    s.SetCursor(static_cast<std::int16_t>(c.start.row), static_cast<std::int16_t>(c.start.column),
                0);
    for (const std::string& text : c.texts) {
      s.PrintText(text);
    }
    for (const auto& [position, character] : c.expected) {
      const Cell cell =
          s.Cells()[static_cast<std::size_t>(CellIndex(position.row, position.column))];
      EXPECT_EQ(cell.character, character) << position.row << "," << position.column;
    }
    EXPECT_EQ(s.Cursor(), c.cursor);
    // One scroll brings row 2 to the top, so row 1 reads B where it read A.
    EXPECT_EQ(s.Cells()[0].character, '@' + 1 + c.scrolls) << "row 1 after scrolling";
    // Cases that start on row 25 may write over this cell themselves, so they are exempt.
    EXPECT_EQ(s.Cells()[static_cast<std::size_t>(CellIndex(25, 80))].character == 'Y' ||
                  c.start.row == 25,
              true)
        << "row 25 never scrolls";
    EXPECT_EQ(fresh.machine.display.shown, s.Cells()) << "shown when the operation returns";
    // The display has no column 81, so a cursor waiting there is shown at 80.
    EXPECT_EQ(fresh.machine.display.cursor->position.column, std::min(c.cursor.column, 80));
  }
}

TEST_F(TextScreenTest, ScrolledRowIsBlankInTheCurrentAttribute) {
  FillRowsWithLetters();
  screen.SetColor(14, 1);
  screen.SetCursor(24, 80, 0);
  screen.PrintText("//");
  // Both slashes moved to the new row 24 and fill columns 1 and 2, so the blanks begin at column
  // 3.
  for (int column = 3; column <= kScreenColumns; ++column) {
    ASSERT_EQ(At(24, column), (Cell{32, 0x1E})) << column;
  }
  EXPECT_EQ(At(24, 1), (Cell{'/', 0x1E})) << "the text did not fit: line end first";
  // The old row 24 moved up with its own attribute; the current colours apply to the new row
  // alone.
  EXPECT_EQ(At(23, 80), (Cell{'X', 0x07}));
  EXPECT_EQ(At(1, 1).character, 'B');
  EXPECT_EQ(At(25, 1), (Cell{'Y', 0x07}));
}

// --- CharAt -----------------------------------------------------------------

TEST_F(TextScreenTest, CharAtReadsCodeOrAttributeAndLeavesTheCursor) {
  screen.StoreByte(CellIndex(25, 80) * 2, '>');
  screen.StoreByte(CellIndex(25, 80) * 2 + 1, 0x4F);
  screen.StoreByte(CellIndex(2, 3) * 2, 0);
  screen.SetCursor(7, 8, 1);
  EXPECT_EQ(screen.CharAt(25, 80, 0), '>');
  EXPECT_EQ(screen.CharAt(25, 80, 1), 0x4F);
  // Any third argument other than 0, negative ones included, asks for the attribute.
  EXPECT_EQ(screen.CharAt(25, 80, -3), 0x4F);
  EXPECT_EQ(screen.CharAt(2, 3, 0), 32) << "code 0 reads as a blank";
  EXPECT_EQ(screen.CharAt(2, 3, 1), 0x07);
  EXPECT_EQ(screen.Cursor(), (CellPosition{7, 8}));
  EXPECT_EQ(display.cursor, (DisplayCursor{{7, 8}, true}));
}

TEST_F(TextScreenTest, CharAtOutsideTheScreenRaisesFive) {
  // Each case has one coordinate just outside the range or negative and the other inside it, so
  // both limits are tried on their own.
  const CellPosition cases[] = {{0, 1}, {1, 81}, {26, 1}, {1, 0}, {-1, 5}, {5, -1}};
  for (const CellPosition p : cases) {
    ConsoleRig fresh;
    EXPECT_EQ(fresh.RunQuietly([&] {
      fresh.console.screen.CharAt(static_cast<std::int16_t>(p.row),
                                  static_cast<std::int16_t>(p.column), 0);
    }),
              kIllegalFunctionCall)
        << p.row << "," << p.column;
  }
}

TEST_F(TextScreenTest, RepeatedCharAtDoesNotTroubleTheDisplay) {
  FillRowsWithLetters();
  // The first call may still have first-operation work to show, so the count is taken after it.
  screen.CharAt(1, 1, 0);
  const int presents = display.presents;
  for (int i = 0; i < 100; ++i) {
    screen.CharAt(5, 5, 0);
  }
  EXPECT_EQ(display.presents, presents);
}

// --- ClearScreen ------------------------------------------------------------

TEST_F(TextScreenTest, ClearScreenBlanksAllCellsAndHomesTheCursor) {
  FillRowsWithLetters();
  screen.SetColor(14, 1);
  screen.SetCursor(20, 30, 0);
  // The colours are changed again after the cursor is set, so the blanks show that the clear uses
  // the latest pair and not an earlier one.
  screen.SetColor(7, 0);
  screen.ClearScreen();
  for (const Cell& cell : screen.Cells()) {
    ASSERT_EQ(cell, (Cell{32, 0x07}));
  }
  EXPECT_EQ(screen.Cursor(), (CellPosition{1, 1}));
  EXPECT_EQ(display.shown, screen.Cells());
  EXPECT_EQ(display.cursor, (DisplayCursor{{1, 1}, false}));
  EXPECT_EQ(display.wholeClears, 1) << "a larger window is blanked whole";

  screen.SetCursor(9, 9, 1);
  screen.SetColor(30, 1);
  screen.ClearScreen();
  for (const Cell& cell : screen.Cells()) {
    // Foreground 30 is 16 + 14, so the attribute is 80h + 10h + 0Eh = 9Eh.
    ASSERT_EQ(cell, (Cell{32, 0x9E})) << "blanks in the current attribute";
  }
  EXPECT_EQ(display.shown, screen.Cells());
  // Clearing homes the cursor but keeps its visibility: hidden in the first half, shown here.
  EXPECT_EQ(display.cursor, (DisplayCursor{{1, 1}, true}));
}

// --- start and end ----------------------------------------------------------

TEST_F(TextScreenTest, OpenTextScreenTakesTheDisplaysCursor) {
  struct Case {
    std::optional<CellPosition> start;
    CellPosition cursor;
    bool pending;
  };
  // Row 24 is the lowest the cursor may start on. A start below it, at 25 or 40 alike, is brought
  // up to row 24 with its column kept, and one scroll is left pending.
  const Case cases[] = {
      {CellPosition{12, 40}, {12, 40}, false}, {CellPosition{24, 80}, {24, 80}, false},
      {CellPosition{25, 1}, {24, 1}, true},    {CellPosition{40, 7}, {24, 7}, true},
      {std::nullopt, {1, 1}, false},
  };
  for (const Case& c : cases) {
    ConsoleRig fresh;
    fresh.machine.display.startCursor = c.start;
    // Sets colours other than the default, so that the 07h expected below shows that opening
    // resets them.
    fresh.console.screen.SetColor(14, 1);
    fresh.console.screen.OpenTextScreen();
    EXPECT_EQ(fresh.console.screen.Cursor(), c.cursor);
    EXPECT_EQ(fresh.console.screen.ScrollPending(), c.pending);
    EXPECT_EQ(fresh.console.screen.Attribute(), 0x07);
    EXPECT_FALSE(fresh.console.screen.CursorVisible());
  }
}

TEST_F(TextScreenTest, PendingScrollMovesALoadedPictureAtTheFirstOperation) {
  display.startCursor = CellPosition{25, 1};
  screen.OpenTextScreen();
  FillRowsWithLetters();
  EXPECT_EQ(At(1, 1).character, 'A') << "loading is not an operation";
  // The pending scroll comes before the colours are stored, so the new row 24 is blanked in 07h
  // and not in 0Fh.
  screen.SetColor(15, 0);
  EXPECT_EQ(At(1, 1).character, 'B');
  EXPECT_EQ(At(23, 80).character, 'X');
  EXPECT_EQ(At(24, 1), (Cell{32, 0x07})) << "the scroll runs before the new colours";
  EXPECT_EQ(At(25, 1).character, 'Y');
  EXPECT_EQ(screen.Cursor(), (CellPosition{24, 1}));
  EXPECT_EQ(display.shown, screen.Cells());
  screen.PrintText("z");
  EXPECT_EQ(At(24, 1), (Cell{'z', 0x0F}));
  // A second operation finds nothing pending; another scroll would put C on row 1.
  screen.SetColor(7, 0);
  EXPECT_EQ(At(1, 1).character, 'B') << "the scroll happens once";
}

TEST_F(TextScreenTest, RefusedFirstOperationStillCarriesOutThePendingScroll) {
  display.startCursor = CellPosition{25, 1};
  EXPECT_EQ(rig.RunQuietly([&] {
    FillRowsWithLetters();
    // Row 0 is refused, yet the call counts as the first operation: the scroll is done, and the
    // cursor is given back at the end.
    screen.SetCursor(0, 1, 0);
  }),
            kIllegalFunctionCall);
  EXPECT_EQ(display.shown[0].character, 'B') << "scrolled and shown before the report";
  EXPECT_EQ(display.givenBack, (CellPosition{24, 1}));
}

// Whichever of the five runs first carries out the pending scroll and lets
// the end give the cursor back; all but SetColor put the cursor's state on
// the display, which until then keeps its cursor as the platform left it.
TEST_F(TextScreenTest, EachOfTheFiveOperationsCountsAsTheFirst) {
  struct Case {
    const char* name;
    std::function<void(TextScreen&)> operation;
    char row1;
    std::optional<DisplayCursor> shown;
  };
  // The start cursor at row 25, column 3 becomes row 24, column 3, which the operations that do
  // not move the cursor must show. ClearScreen wipes the scrolled letters, so row 1 is blank
  // there.
  const Case cases[] = {
      {"SetColor", [](TextScreen& s) { s.SetColor(15, 0); }, 'B', std::nullopt},
      {"SetCursor", [](TextScreen& s) { s.SetCursor(24, 3, 0); }, 'B',
       DisplayCursor{{24, 3}, false}},
      {"PrintText of nothing", [](TextScreen& s) { s.PrintText(""); }, 'B',
       DisplayCursor{{24, 3}, false}},
      {"CharAt", [](TextScreen& s) { s.CharAt(25, 80, 0); }, 'B', DisplayCursor{{24, 3}, false}},
      {"ClearScreen", [](TextScreen& s) { s.ClearScreen(); }, ' ', DisplayCursor{{1, 1}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig fresh;
    TextScreen& s = fresh.console.screen;
    SimulatedDisplay& shownOn = fresh.machine.display;
    shownOn.startCursor = CellPosition{25, 3};
    s.OpenTextScreen();
    FillWithRowLetters(s);
    // Closing before any operation must leave the display's cursor alone. The pending scroll
    // outlasts this close and is still carried out by the operation below.
    s.CloseTextScreen();
    EXPECT_FALSE(shownOn.givenBack.has_value()) << "no operation yet";
    c.operation(s);
    EXPECT_FALSE(s.ScrollPending());
    EXPECT_EQ(s.Cells()[0].character, c.row1);
    EXPECT_EQ(shownOn.shown, s.Cells());
    EXPECT_EQ(shownOn.cursor, c.shown);
    s.CloseTextScreen();
    EXPECT_EQ(shownOn.givenBack, s.Cursor());
  }
}

TEST_F(TextScreenTest, CloseGivesTheCursorBackOnlyAfterAnOperation) {
  screen.OpenTextScreen();
  screen.StoreByte(0, 'a');
  screen.Show();
  screen.CloseTextScreen();
  // StoreByte and Show are not among the five operations, so the cursor is not given back.
  EXPECT_FALSE(display.givenBack.has_value());

  screen.SetCursor(10, 80, 0);
  screen.PrintText("/");
  screen.CloseTextScreen();
  EXPECT_EQ(display.givenBack, (CellPosition{10, 80})) << "column 81 is shown as 80";
}

TEST_F(TextScreenTest, StoreByteFillsCharacterAndAttributeOfDisplayMemory) {
  screen.StoreByte(0, 'P');
  screen.StoreByte(1, 0x1F);
  // The last byte of the screen is odd, hence the attribute of row 25, column 80.
  screen.StoreByte(kScreenBytes - 1, 0x70);
  // Offsets past the end or below zero are ignored, as the untouched blank in the last cell and
  // the P in the first show.
  screen.StoreByte(kScreenBytes, 'Z');
  screen.StoreByte(-1, 'Z');
  EXPECT_EQ(At(1, 1), (Cell{'P', 0x1F}));
  EXPECT_EQ(At(25, 80), (Cell{32, 0x70}));
  EXPECT_EQ(display.presents, 0) << "shown only by Show";
  screen.Show();
  EXPECT_EQ(display.shown, screen.Cells());
  // Show puts up the cells alone and leaves the cursor to the operations.
  EXPECT_FALSE(display.cursor.has_value());
}

}  // namespace
}  // namespace velqua
