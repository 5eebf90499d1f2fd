/*
 * Checks which part of a text screen must be redrawn between two states, and whether a screen has
 * anything that blinks. Each table row edits a fresh pair of screens and names the rectangle
 * ChangedCells must return for them. Cell contents, the cursor and the blink phase all count, but
 * only where they alter what is seen.
 */
#include "web/screen_damage.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace velqua {
namespace {

struct DamageCase {
  std::string what;
  std::function<void(DrawnScreen& before, DrawnScreen& after)> change;
  CellRect expected;
};

// Row and column count from 1, as in the cursor positions and the expected rectangles.
Cell& At(DrawnScreen& screen, int row, int column) {
  return screen.cells[static_cast<std::size_t>(CellIndex(row, column))];
}

TEST(ScreenDamageTest, TheRectangleHoldsWhatShowsDifferently) {
  const DamageCase cases[] = {
      {"nothing changed", [](DrawnScreen&, DrawnScreen&) {}, {}},
      {"one character",
       [](DrawnScreen&, DrawnScreen& after) { At(after, 3, 7).character = '/'; },
       {3, 7, 3, 7}},
      {"an attribute, and a character far off",
       [](DrawnScreen&, DrawnScreen& after) {
         // The two cells span rows 2 to 20 and columns 5 to 70, so the rectangle's corners are
         // cells that did not change themselves.
         At(after, 2, 70).attribute = 0x1E;
         At(after, 20, 5).character = '>';
       },
       {2, 5, 20, 70}},
      {"the blink turns: the blinking cells only",
       [](DrawnScreen& before, DrawnScreen& after) {
         // Both screens get the same attributes, bit 7 (blink) set, so the phase is the only
         // difference left to find.
         At(before, 9, 9).attribute = At(after, 9, 9).attribute = 0x87;
         At(before, 4, 40).attribute = At(after, 4, 40).attribute = 0x8F;
         after.phase.charactersShown = false;
       },
       {4, 9, 9, 40}},
      {"the blink turns with nothing blinking",
       [](DrawnScreen&, DrawnScreen& after) { after.phase.charactersShown = false; },
       {}},
      {"the cursor moves: its old and new cells",
       [](DrawnScreen& before, DrawnScreen& after) {
         before.cursor = {{5, 10}, true};
         after.cursor = {{6, 12}, true};
       },
       {5, 10, 6, 12}},
      {"a shown cursor's blink turns",
       [](DrawnScreen& before, DrawnScreen& after) {
         before.cursor = after.cursor = {{25, 80}, true};
         after.phase.cursorShown = false;
       },
       {25, 80, 25, 80}},
      {"a hidden cursor's blink turns",
       [](DrawnScreen& before, DrawnScreen& after) {
         before.cursor = after.cursor = {{25, 80}, false};
         after.phase.cursorShown = false;
       },
       {}},
      {"the cursor moves off the screen",
       [](DrawnScreen& before, DrawnScreen& after) {
         // Position 0,0 lies outside the 1-based screen, so only the cell the cursor left counts.
         before.cursor = {{1, 1}, true};
         after.cursor = {{0, 0}, true};
       },
       {1, 1, 1, 1}},
  };
  for (const DamageCase& c : cases) {
    DrawnScreen before, after;
    c.change(before, after);
    const CellRect got = ChangedCells(before, after);
    // Emptiness is compared first; the corners of an empty rectangle are left unchecked.
    EXPECT_EQ(got.empty(), c.expected.empty()) << c.what;
    if (!c.expected.empty()) {
      EXPECT_EQ((std::array{got.top, got.left, got.bottom, got.right}),
                (std::array{c.expected.top, c.expected.left, c.expected.bottom, c.expected.right}))
          << c.what;
    }
  }
}

TEST(ScreenDamageTest, SomethingBlinksOnlyWithABlinkingCellOrAShownCursor) {
  DrawnScreen screen;
  EXPECT_FALSE(AnythingBlinks(screen));
  At(screen, 12, 40).attribute = 0x8E;
  EXPECT_TRUE(AnythingBlinks(screen));
  // Clearing bit 7 stops the cell's blinking, so the last check rests on the cursor alone.
  At(screen, 12, 40).attribute = 0x0E;
  screen.cursor.visible = true;
  EXPECT_TRUE(AnythingBlinks(screen));
}

}  // namespace
}  // namespace velqua
