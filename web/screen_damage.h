// Which cells of the page's canvas show differently from the last drawing:
// a cell whose character or attribute changed, a blinking cell when the
// blink phase turns, the cursor's old and new cells when it moves, shows
// or hides. The page uploads only the rectangle that holds them.
#pragma once

#include "kit/raster/text_raster.h"
#include "platform/cells.h"
#include "platform/display.h"

namespace velqua {

// What one drawing showed.
struct DrawnScreen {
  CellGrid cells{};
  BlinkPhase phase;
  DisplayCursor cursor{{1, 1}, false};
};

// Rows and columns from 1, both ends included; empty when top is 0.
struct CellRect {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  bool empty() const { return top == 0; }
  void Add(int row, int column);
};

CellRect ChangedCells(const DrawnScreen& before, const DrawnScreen& after);

// Whether anything on the screen changes with the blink phase alone: a
// blinking cell, or a cursor that is shown.
bool AnythingBlinks(const DrawnScreen& screen);

}  // namespace velqua
