/*
 * Walks the pairs in file order, works out each one's row and column from its index, and stores
 * those on the screen with the attribute the caller's map returns. Pairs off the screen are only
 * tested for blankness. The findings become warnings after the walk, so each kind appears at most
 * once.
 */
#include "kit/art/cell_art.h"

#include <algorithm>

namespace velqua {

namespace {

// Blank as the screen shows it: a blank character on a black background.
bool LooksBlank(std::uint8_t character, std::uint8_t attribute) {
  return (character == ' ' || character == 0 || character == 0xFF) && (attribute & 0x70) == 0;
}

}  // namespace

ScreenAttribute PlainAttribute(std::uint8_t attribute, bool iceColours) {
  return {attribute, iceColours && (attribute & 0x80) != 0};
}

CellArt LayCells(ByteView pairs, int width, int height, const AttributeMap& map) {
  CellArt art;
  const auto whole = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The smaller bound keeps the loop inside the data and ignores bytes beyond the grid. An odd
  // last byte makes no pair: 7 bytes hold 3 cells.
  const std::size_t present = std::min(whole, pairs.size() / 2);
  bool cutRight = false, cutBelow = false;
  for (std::size_t k = 0; k < present; k++) {
    const int row = static_cast<int>(k / static_cast<std::size_t>(width));
    const int column = static_cast<int>(k % static_cast<std::size_t>(width));
    const auto character = static_cast<std::uint8_t>(pairs[2 * k]);
    const auto attribute = static_cast<std::uint8_t>(pairs[2 * k + 1]);
    if (row >= kScreenRows || column >= kScreenColumns) {
      const bool blank = LooksBlank(character, attribute);
      // A cell both below and to the right counts as below only: at width 160, k = 4100 is row 25,
      // column 100 (0-based), and sets cutBelow.
      cutBelow = cutBelow || (row >= kScreenRows && !blank);
      cutRight = cutRight || (row < kScreenRows && !blank);
      continue;
    }
    const ScreenAttribute screen = map(attribute);
    art.cells[static_cast<std::size_t>(CellIndex(row + 1, column + 1))] =
        Cell{character, screen.attribute};
    art.brightBackgroundCells += screen.brightBackground ? 1 : 0;
  }
  if (present < whole) {
    art.warnings.push_back("the data is short: " + std::to_string(present) + " of " +
                           std::to_string(whole) + " cells; the rest is left blank");
  }
  if (cutRight) {
    art.warnings.push_back("the art is " + std::to_string(width) +
                           " columns wide; what lies right of column 80 is cut off");
  }
  if (cutBelow) {
    art.warnings.push_back("the art is " + std::to_string(height) +
                           " rows tall; only its first 25 rows are kept");
  }
  return art;
}

}  // namespace velqua
