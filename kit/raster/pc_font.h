// The glyphs of the PC character set for the 9 x 16 cells of the colour
// text mode: 8 pixels a row from the font, most significant bit leftmost.
// Generated at build time from a Linux console font of the system (see
// make_pc_font.cpp); the ninth column is the renderer's.
#pragma once

#include <array>
#include <cstdint>

namespace velqua {

inline constexpr int kGlyphRows = 16;
using GlyphBits = std::array<std::uint8_t, kGlyphRows>;

extern const std::array<GlyphBits, 256> kPcFont;

}  // namespace velqua
