/*
 * Compares two drawings cell by cell and grows one rectangle around the differences, so unchanged
 * cells can lie inside it.
 */
#include "web/screen_damage.h"

#include <algorithm>

namespace velqua {

namespace {

constexpr std::uint8_t kBlinkBit = 0x80;

bool Blinks(const Cell& cell) {
  return (cell.attribute & kBlinkBit) != 0;
}

bool CursorShows(const DisplayCursor& cursor, const BlinkPhase& phase) {
  return cursor.visible && phase.cursorShown;
}

void AddCursor(CellRect& rect, const DisplayCursor& cursor) {
  const CellPosition& at = cursor.position;
  // A position off the screen is dropped; row 0 would make the rectangle read as empty.
  if (at.row >= 1 && at.row <= kScreenRows && at.column >= 1 && at.column <= kScreenColumns) {
    rect.Add(at.row, at.column);
  }
}

}  // namespace

void CellRect::Add(int row, int column) {
  // The zeros of an empty rectangle must not reach the minimums, or top would stay 0. Adding row
  // 5, column 3 to {2, 10, 2, 10} gives {2, 3, 5, 10}.
  if (empty()) {
    *this = CellRect{row, column, row, column};
    return;
  }
  top = std::min(top, row);
  bottom = std::max(bottom, row);
  left = std::min(left, column);
  right = std::max(right, column);
}

CellRect ChangedCells(const DrawnScreen& before, const DrawnScreen& after) {
  CellRect rect;
  const bool blinkTurned = before.phase.charactersShown != after.phase.charactersShown;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const auto index = static_cast<std::size_t>(CellIndex(row, column));
      // Testing the new cell for blinking is enough, as a changed blink bit is already a changed
      // attribute.
      if (before.cells[index] != after.cells[index] ||
          (blinkTurned && Blinks(after.cells[index]))) {
        rect.Add(row, column);
      }
    }
  }
  if (before.cursor.position != after.cursor.position ||
      CursorShows(before.cursor, before.phase) != CursorShows(after.cursor, after.phase)) {
    // The old cell loses the cursor and the new one gains it.
    AddCursor(rect, before.cursor);
    AddCursor(rect, after.cursor);
  }
  return rect;
}

bool AnythingBlinks(const DrawnScreen& screen) {
  return screen.cursor.visible || std::any_of(screen.cells.begin(), screen.cells.end(), Blinks);
}

}  // namespace velqua
