#include "kit/art/binary_text_reader.h"

#include "kit/art/sauce_record.h"

namespace velqua {

namespace {

constexpr int kDefaultColumns = 160;
constexpr char kEndOfFile = 26;

}  // namespace

CellArt ReadBinaryText(ByteView file) {
  const auto sauce = FindSauce(file);
  ByteView data = file;
  int width = kDefaultColumns;
  bool ice = false;
  if (sauce) {
    data = data.substr(0, sauce->start);
    // The end-of-file byte before the record, where it makes the pairs odd.
    if (data.size() % 2 == 1 && data.back() == kEndOfFile) {
      data.remove_suffix(1);
    }
    if (sauce->BinaryText() && sauce->fileType != 0) {
      width = 2 * sauce->fileType;
    }
    ice = sauce->IceColours();
  }
  const std::size_t rowBytes = 2 * static_cast<std::size_t>(width);
  const int height = static_cast<int>((data.size() + rowBytes - 1) / rowBytes);
  return LayCells(data, width, height,
                  [ice](std::uint8_t attribute) { return PlainAttribute(attribute, ice); });
}

}  // namespace velqua
