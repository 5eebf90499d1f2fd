// Screen image files as the kit makes and reads them. Loading puts the data
// bytes where the show's loader puts them (console/screen_image.h), in one
// pass over the file that also tells which cells they cover.
#pragma once

#include <cstdint>
#include <optional>

#include "console/byte_string.h"
#include "console/screen_image.h"
#include "platform/cells.h"

namespace velqua {

inline constexpr std::size_t kScreenImageHeaderBytes = 7;
inline constexpr std::uint8_t kScreenImageKindMarker = 0xFD;
inline constexpr std::uint16_t kTextScreenSegment = 0xB800;
inline constexpr std::uint32_t kTextScreenAddress = kColourMemoryAddress;  // physical

struct ScreenImageHeader {
  std::uint8_t kindMarker = kScreenImageKindMarker;
  std::uint16_t segment = kTextScreenSegment;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  // The PC's 20-bit physical address of data byte k.
  std::uint32_t AddressOf(std::uint32_t k) const {
    return (std::uint32_t{segment} * 16 + offset + k) & 0xFFFFF;
  }
};

// Nothing when the file is shorter than the header.
std::optional<ScreenImageHeader> ReadScreenImageHeader(ByteView file);

// The whole colour text screen: B800h:0000h, 4000 bytes.
ByteString MakeScreenImage(const CellGrid& cells);

// Where the data bytes that the loader reads land.
struct Coverage {
  std::optional<std::uint32_t> firstOnScreen, lastOnScreen;  // 0 to 3999
  std::uint32_t offScreen = 0;
};

struct LoadedPicture {
  CellGrid cells;                           // a blank grey-on-black screen where nothing landed
  int errorCode = 0;                        // the run-time error the show would end with, or 0
  std::optional<ScreenImageHeader> header;  // none when the file is shorter
  Coverage coverage;
};

// What the show's loader leaves on a blank screen: the bytes on the text
// screen in its cells, error 54 for a header or data cut short.
LoadedPicture LoadPicture(ByteView file);

}  // namespace velqua
