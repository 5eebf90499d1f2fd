// The 80 x 25 colour text screen as the display shows it.
#pragma once

#include <array>
#include <cstdint>

namespace velqua {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;

// One screen position: a code of the PC character set and an attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character = 32;
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Row by row from row 1 column 1, as the display memory holds them.
using CellGrid = std::array<Cell, kScreenCells>;

// 1-based row and column.
struct CellPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

inline constexpr int CellIndex(int row, int column) {
  return (row - 1) * kScreenColumns + (column - 1);
}

}  // namespace velqua
