#include "kit/art/binary_text_reader.h"

#include <string>

#include "kit/art/sauce_record.h"

namespace velqua {

namespace {

constexpr int kDefaultColumns = 160;
constexpr char kEndOfFile = 26;

}  // namespace

CellArt ReadBinaryText(ByteView file, std::optional<int> givenWidth) {
  const auto sauce = FindSauce(file);
  ByteView data = file;
  int width = kDefaultColumns;
  bool widthKnown = false;
  bool ice = false;
  if (sauce) {
    data = data.substr(0, sauce->start);
    // The end-of-file byte before the record, where it makes the pairs odd.
    if (data.size() % 2 == 1 && data.back() == kEndOfFile) {
      data.remove_suffix(1);
    }
    if (sauce->BinaryText() && sauce->fileType != 0) {
      width = 2 * sauce->fileType;
      widthKnown = true;
    }
    ice = sauce->IceColours();
  }
  if (givenWidth) {
    width = *givenWidth;
    widthKnown = true;
  }
  const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
  const int height = static_cast<int>((data.size() + rowBytes - 1) / rowBytes);
  CellArt art = LayCells(data, width, height,
                         [ice](std::uint8_t attribute) { return PlainAttribute(attribute, ice); });
  // Nothing says how wide the art is: where the convention's 160 columns do
  // not fit it, say how to give its width.
  if (!widthKnown && !art.warnings.empty()) {
    std::string hint =
        "with no SAUCE record to give its width, a BIN is read as 160 columns; give its "
        "width with --width N";
    if (data.size() % (2 * kScreenColumns) == 0) {
      const std::size_t rows = data.size() / (2 * kScreenColumns);
      hint += " (--width 80 reads it as " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
              " of 80 columns)";
    }
    art.warnings.push_back(hint);
  }
  return art;
}

}  // namespace velqua
