// The SAUCE record that art editors append to a file: 128 bytes at the very
// end, "SAUCE00" first, optionally preceded by a comment block ("COMNT" and
// 64 bytes a line) and, before both, the end-of-file byte 26.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/byte_string.h"

namespace velqua {

struct SauceRecord {
  std::string title;  // blanks at the end removed
  std::string author;
  std::string group;
  std::uint8_t dataType = 0;  // 1: character art, 5: BinaryText
  std::uint8_t fileType = 0;  // with character art: 0 ASCII, 1 ANSI, 2 ANSiMation
  std::uint16_t width = 0;    // TInfo1: columns, with character art
  std::uint16_t height = 0;   // TInfo2: rows, with character art
  std::uint8_t flags = 0;     // TFlags; bit 0: iCE colours (blink off, 16 backgrounds)
  std::size_t start = 0;      // where the record, or its comment block, begins

  bool IceColours() const { return (flags & 1) != 0; }
  bool CharacterArt() const { return dataType == 1; }
  bool BinaryText() const { return dataType == 5; }
};

inline constexpr std::size_t kSauceBytes = 128;

std::optional<SauceRecord> FindSauce(ByteView file);

// The end-of-file byte and the record that an editor appends to `fileSize`
// bytes of ANSI art of 80 x 25 cells (the VGA's 9-pixel font and its aspect
// ratio): the record's title, author and group, in the PC set, cut to their
// fields; `date` as CCYYMMDD.
ByteString MakeAnsiSauce(const SauceRecord& fields, std::string_view date, std::size_t fileSize);

}  // namespace velqua
