// The 80 x 25 colour text screen as ANSI art: one row after the other, the
// colours as SGR changes from the reader's start (grey on black).
//
// In the PC character set the output reads back cell for cell through
// ReadAnsiArt, except for the cells whose character a reader acts on
// (9, 10, 13, 26, 27): those are written as blanks and listed. A full row
// has no line end after it, so that readers that wrap at once after column
// 80 and readers that wrap with the next character read the same rows.
//
// In UTF-8 the output is for terminals, which may be wider than 80 columns:
// every character as its glyph, every row ended by LF, and the foregrounds 8-15 as
// SGR 90-97, as a terminal's bold need not brighten. It reads back through
// ReadAnsiArt cell for cell, but for NUL, which has no glyph: a blank.
#pragma once

#include <vector>

#include "console/byte_string.h"
#include "platform/cells.h"

namespace velqua {

enum class ArtCharacters { PcCharacterSet, Utf8 };

struct WrittenArt {
  ByteString text;
  std::vector<CellPosition> blanked;  // cells whose character could not be carried
};

WrittenArt WriteAnsiArt(const CellGrid& cells, ArtCharacters characters);

// The characters that ANSI readers act on rather than show.
bool ArtCarries(std::uint8_t character);

}  // namespace velqua
