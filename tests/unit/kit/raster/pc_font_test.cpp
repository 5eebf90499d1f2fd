// The PC font made at build time from a console font of the system.
#include "kit/raster/pc_font.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/terminal/pc_charset.h"

namespace velqua {
namespace {

TEST(PcFont, EveryCodeHasItsGlyphAndOnlyTheBlanksAreEmpty) {
  for (int code = 0; code < 256; code++) {
    const auto character = static_cast<std::uint8_t>(code);
    int lit = 0;
    for (const std::uint8_t bits : kPcFont[character]) {
      lit += __builtin_popcount(bits);
    }
    const char32_t shown = PcCharacterToUnicode(character);
    const bool blank = shown == U' ' || shown == 0xA0;
    EXPECT_EQ(lit == 0, blank) << "code " << code << " (U+" << std::hex
                               << static_cast<unsigned>(shown) << ") has " << std::dec << lit
                               << " pixels";
  }
}

TEST(PcFont, KnownGlyphs) {
  // The full block fills the cell; the lower half block its lower lines;
  // the horizontal line is one row of 8; the light shade never fills a row.
  // The VGA splits the half blocks 7 over 9 lines.
  for (const std::uint8_t bits : kPcFont[0xDB]) {
    EXPECT_EQ(bits, 0xFF);
  }
  for (int line = 0; line < kGlyphRows; line++) {
    EXPECT_EQ(kPcFont[0xDC][static_cast<std::size_t>(line)], line < 7 ? 0x00 : 0xFF) << line;
    EXPECT_NE(kPcFont[0xB0][static_cast<std::size_t>(line)], 0xFF) << line;
  }
  int fullRows = 0;
  for (const std::uint8_t bits : kPcFont[0xC4]) {
    fullRows += bits == 0xFF ? 1 : 0;
  }
  EXPECT_GE(fullRows, 1);
  EXPECT_NE(kPcFont['<'], kPcFont['>']);
  EXPECT_NE(kPcFont['/'], kPcFont['\\']);
}

}  // namespace
}  // namespace velqua
