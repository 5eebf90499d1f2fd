/*
 * Converts between a grid of cells and the bytes of a screen image file: a 7-byte header of a
 * marker and three little-endian words, then the data. Reading follows the header's address for
 * every data byte, so a picture may cover part of the screen or miss it, while writing always
 * makes the whole screen.
 */
#include "kit/picture/screen_image_file.h"

#include <algorithm>

namespace velqua {

namespace {

constexpr int kBadFileMode = 54;  // the loader's error for a file cut short

// The casts to unsigned come first because a plain char may be signed, and a low byte of 80h or
// more would then fill the high byte with ones.
std::uint16_t Word(ByteView bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

void AppendWord(ByteString& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

}  // namespace

// The bytes FD 00 B8 00 00 A0 0F give segment B800h, offset 0 and length 0FA0h, which is 4000.
std::optional<ScreenImageHeader> ReadScreenImageHeader(ByteView file) {
  if (file.size() < kScreenImageHeaderBytes) {
    return std::nullopt;
  }
  return ScreenImageHeader{static_cast<std::uint8_t>(file[0]), Word(file, 1), Word(file, 3),
                           Word(file, 5)};
}

ByteString MakeScreenImage(const CellGrid& cells) {
  ByteString bytes;
  bytes.reserve(kScreenImageHeaderBytes + kTextScreenBytes);
  bytes += static_cast<char>(kScreenImageKindMarker);
  AppendWord(bytes, kTextScreenSegment);
  AppendWord(bytes, 0);
  AppendWord(bytes, static_cast<std::uint16_t>(kTextScreenBytes));
  for (const Cell& cell : cells) {
    bytes += static_cast<char>(cell.character);
    bytes += static_cast<char>(cell.attribute);
  }
  return bytes;
}

// Data cut short sets the error code but is still loaded as far as it goes.
LoadedPicture LoadPicture(ByteView file) {
  LoadedPicture picture;
  picture.header = ReadScreenImageHeader(file);
  if (!picture.header) {
    picture.errorCode = kBadFileMode;
    return picture;
  }
  const std::size_t available = file.size() - kScreenImageHeaderBytes;
  const auto loaded =
      static_cast<std::uint32_t>(std::min<std::size_t>(available, picture.header->length));
  picture.errorCode = available < picture.header->length ? kBadFileMode : 0;
  Coverage& coverage = picture.coverage;
  for (std::uint32_t k = 0; k < loaded; k++) {
    const std::uint32_t address = picture.header->AddressOf(k);
    // Must come before the subtraction below, which would wrap for an address under the screen.
    if (address < kTextScreenAddress || address >= kTextScreenAddress + kTextScreenBytes) {
      coverage.offScreen++;
      continue;
    }
    const std::uint32_t screenByte = address - kTextScreenAddress;
    // Keeps the first value once set, while the last moves on with each byte.
    coverage.firstOnScreen = coverage.firstOnScreen.value_or(screenByte);
    coverage.lastOnScreen = screenByte;
    Cell& cell = picture.cells[screenByte / 2];
    (screenByte % 2 == 0 ? cell.character : cell.attribute) =
        static_cast<std::uint8_t>(file[kScreenImageHeaderBytes + k]);
  }
  return picture;
}

}  // namespace velqua
