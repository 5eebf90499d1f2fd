// XBin: "XBIN", 1Ah, then width and height (16-bit, little-endian), the
// font's height and a flags byte (bit 0 a palette follows, bit 1 a font,
// bit 2 the image is compressed, bit 3 iCE colours, bit 4 a font of 512
// characters), the palette (16 colours of three 6-bit levels), the font,
// and the character and attribute pairs, plain or in runs.
//
// A palette maps each colour to the nearest PC colour; a font is noted and
// not used (the show draws the PC's own characters); with 512 characters
// the attribute's bit 3 picks the font, so the foreground has 8 colours.
#pragma once

#include <string>

#include "console/byte_string.h"
#include "kit/art/cell_art.h"

namespace velqua {

// How every XBin file begins.
inline constexpr ByteView kXBinId = "XBIN\x1a";

// Throws KitFailure "NAME: ..." for a file that is no XBin or is cut short
// inside its header, palette or font.
CellArt ReadXBin(const std::string& name, ByteView file);

}  // namespace velqua
