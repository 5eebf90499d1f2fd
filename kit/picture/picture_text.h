// A picture's readable source made into a screen image file of the 80 x 25
// colour text screen (segment B800h, offset 0, 4000 bytes of character and
// attribute pairs).
//
// The source is two texts:
//
// - The characters: 25 lines of UTF-8, one character per cell, written with
//   the glyphs of the PC character set (U+2588 for the full block 0xDB,
//   U+263A for 0x01, U+00A0 for 0xFF, ...). A line shorter than 80
//   characters is filled with blanks. CR LF line ends are accepted.
//
// - The colours: a legend, then a grid of one key per cell.
//
//       # comment lines begin with '#' outside the grid
//       [legend]
//       K = HH  free text        key K gives attribute HH (hex): bit 7 blink,
//       . = 08  dark grey        bits 4-6 background, bits 0-3 foreground
//       [grid]
//       25 lines of up to 80 keys; a short line is filled with the key ' ',
//       which then needs a legend entry of its own
//
//   A key is any printable ASCII character, the blank included.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "console/byte_string.h"

namespace velqua {

// A fault in the source: which of the two texts, where (1-based line and
// column; column 0 when it concerns the whole line, line 0 the whole text)
// and why.
class PictureTextError : public std::runtime_error {
 public:
  enum class Source { Characters, Colours };
  PictureTextError(Source source, int line, int column, const std::string& reason);

  Source source;
  int line;
  int column;
  std::string reason;
};

// The screen image file (kind marker FDh, then the header and the 4000 data
// bytes) for the two texts. Throws PictureTextError.
ByteString ScreenImageFromText(std::string_view characters, std::string_view colours);

// The PC character set code that a Unicode code point stands for in the
// source, or -1 when none does.
int PcCodeOfCodePoint(char32_t codePoint);

}  // namespace velqua
