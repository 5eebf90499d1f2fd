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

CellLayer::CellLayer(int width, int height, const AttributeMap& map)
    : width_(static_cast<std::size_t>(width)),
      whole_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
      map_(map) {}

bool CellLayer::Add(std::uint8_t character, std::uint8_t attribute, std::size_t count) {
  const std::size_t shown = kScreenRows * width_;
  // On the screen's rows, cell by cell; below them a run at once, as all
  // that matters there is whether it is blank.
  for (; count > 0 && laid_ < whole_ && laid_ < shown; count--) {
    AddOne(character, attribute);
  }
  const std::size_t below = std::min(count, whole_ - laid_);
  if (below > 0) {
    cutBelow_ = cutBelow_ || !LooksBlank(character, attribute);
    laid_ += below;
  }
  return laid_ < whole_;
}

void CellLayer::AddOne(std::uint8_t character, std::uint8_t attribute) {
  const int row = static_cast<int>(laid_ / width_);
  const int column = static_cast<int>(laid_ % width_);
  laid_++;
  if (column >= kScreenColumns) {
    cutRight_ = cutRight_ || !LooksBlank(character, attribute);
    return;
  }
  const ScreenAttribute screen = map_(attribute);
  art_.cells[static_cast<std::size_t>(CellIndex(row + 1, column + 1))] =
      Cell{character, screen.attribute};
  art_.brightBackgroundCells += screen.brightBackground ? 1 : 0;
}

CellArt CellLayer::Finish() {
  if (laid_ < whole_) {
    art_.warnings.push_back("the data is short: " + std::to_string(laid_) + " of " +
                            std::to_string(whole_) + " cells; the rest is left blank");
  }
  if (cutRight_) {
    art_.warnings.push_back("the art is " + std::to_string(width_) +
                            " columns wide; what lies right of column 80 is cut off");
  }
  if (cutBelow_) {
    art_.warnings.push_back("the art is " + std::to_string(whole_ / width_) +
                            " rows tall; only its first 25 rows are kept");
  }
  return std::move(art_);
}

CellArt LayCells(ByteView pairs, int width, int height, const AttributeMap& map) {
  CellLayer layer(width, height, map);
  for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
    if (!layer.Add(static_cast<std::uint8_t>(pairs[k]), static_cast<std::uint8_t>(pairs[k + 1]))) {
      break;
    }
  }
  return layer.Finish();
}

}  // namespace velqua
