// The character display the text screen is shown on.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/cells.h"

namespace velqua {

// Where and whether the display shows its cursor. Column is 1-80: a cursor
// past the last column is shown in column 80.
struct DisplayCursor {
  CellPosition position;
  bool visible = false;
  friend bool operator==(const DisplayCursor&, const DisplayCursor&) = default;
};

class Display {
 public:
  virtual ~Display() = default;

  // The display's cursor position when the program starts, or nothing when
  // the display cannot tell. Called once, before any key is read.
  virtual std::optional<CellPosition> CursorAtStart() = 0;

  // Brings the display up to date with the cells and, when given, the
  // cursor; with no cursor the display keeps its cursor as the platform left
  // it. Cells never presented keep what the display showed at start. The
  // change is visible when this returns.
  virtual void Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor) = 0;

  // The program wrote these cells (row by row from firstCell), whether or
  // not their values changed: the next Present shows them even where they
  // hold what the display was taken to show at start, as display memory
  // shows every byte written to it, blanks included. A display that shows
  // all of its cells anyway has nothing to do.
  virtual void MarkWritten(int /*firstCell*/, int /*cellCount*/) {}

  // Blanks the whole display, also beyond the 80 x 25 cells, in the
  // attribute; the next Present then draws the cells over it.
  virtual void ClearWhole(std::uint8_t attribute) = 0;

  // Gives the display its cursor back at the position, with the shape and
  // visibility it had at start.
  virtual void GiveBackCursor(CellPosition position) = 0;
};

}  // namespace velqua
