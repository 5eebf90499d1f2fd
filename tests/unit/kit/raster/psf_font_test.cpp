// Console fonts read with their Unicode tables, from fonts made here.
#include "kit/raster/psf_font.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

// Appends the lowest bytes of the value, low byte first, as both font versions store their
// numbers; bytes is 2 for a version 1 table entry and 4 for a version 2 header word.
void Little(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) {
    out += static_cast<char>(value >> (8 * i) & 0xFF);
  }
}

// 256 glyphs of 16 rows, glyph g filled with byte g; the table maps glyph
// 1 to U+263A and U+0001, glyph 65 to 'A', and glyph 66 to a sequence only.
std::string Psf1(bool withTable) {
  // The third header byte says whether a Unicode table follows the glyphs, and the fourth gives
  // the 16 bytes of a glyph.
  std::string font = {0x36, 0x04, withTable ? '\x02' : '\x00', 16};
  for (int g = 0; g < 256; g++) {
    font += std::string(16, static_cast<char>(g));
  }
  if (withTable) {
    for (int g = 0; g < 256; g++) {
      if (g == 1) {
        Little(font, 0x263A, 2);
        Little(font, 0x0001, 2);
      } else if (g == 65) {
        Little(font, 'A', 2);
      } else if (g == 66) {
        Little(font, 0xFFFE, 2);
        Little(font, 'B', 2);
        Little(font, 0x0301, 2);
      }
      // FFFFh closes the entry of a glyph, also when it names no character; without it the later
      // entries would slip to the wrong glyphs.
      Little(font, 0xFFFF, 2);
    }
  }
  return font;
}

std::string Psf2() {
  std::string font;
  // After the magic number come version 0, a header of 32 bytes, the flag for a Unicode table, 3
  // glyphs, 16 bytes a glyph, height 16 and width 8.
  for (std::uint32_t word : {0x864AB572u, 0u, 32u, 1u, 3u, 16u, 16u, 8u}) {
    Little(font, word, 4);
  }
  for (int g = 0; g < 3; g++) {
    font += std::string(16, static_cast<char>(0x10 + g));
  }
  font += "\xE2\x95\x90\xFF";  // glyph 0: U+2550
  // The literal is split because a hex escape takes in as many hex digits as follow it: joined,
  // \xFE and the letter a would be read as one number.
  font +=
      "x\xFE"
      "a\xCC\x81\xFF";     // glyph 1: 'x', then a sequence
  font += "\xC3\xA9\xFF";  // glyph 2: U+00E9
  return font;
}

TEST(PsfFont, Version1WithItsTable) {
  std::string why;
  const auto font = ReadPsfFont(Psf1(true), why);
  ASSERT_TRUE(font) << why;
  EXPECT_EQ(font->glyphs.size(), 256u);
  EXPECT_EQ(font->heightPixels, 16);
  EXPECT_EQ(font->glyphs[200], std::string(16, static_cast<char>(200)));
  EXPECT_EQ(font->glyphOf.at(0x263A), 1u);
  EXPECT_EQ(font->glyphOf.at(0x0001), 1u);
  EXPECT_EQ(font->glyphOf.at('A'), 65u);
  EXPECT_EQ(font->glyphOf.count('B'), 0u) << "a sequence names no glyph";
}

TEST(PsfFont, Version2WithItsUtf8Table) {
  std::string why;
  const auto font = ReadPsfFont(Psf2(), why);
  ASSERT_TRUE(font) << why;
  EXPECT_EQ(font->glyphs.size(), 3u);
  EXPECT_EQ(font->widthPixels, 8);
  EXPECT_EQ(font->glyphOf.at(0x2550), 0u);
  EXPECT_EQ(font->glyphOf.at('x'), 1u);
  // The a belongs to a sequence after FEh, so it names no glyph. That glyph 2 is still found shows
  // the reader picks up again after the sequence.
  EXPECT_EQ(font->glyphOf.count('a'), 0u);
  EXPECT_EQ(font->glyphOf.at(0xE9), 2u);
}

TEST(PsfFont, RefusesWhatIsNotAWholeFontWithATable) {
  const std::string psf2 = Psf2();
  std::string overlong = psf2;
  // The third byte from the end is C3h, the lead byte of U+00E9. C0h A9h would spell U+0029 in two
  // bytes, which UTF-8 forbids.
  overlong[overlong.size() - 3] = '\xC0';  // glyph 2's U+00E9 as an overlong sequence
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"not a font", "hello, world"},
               {"version 1 without a table", Psf1(false)},
               {"version 1 cut in its glyphs", Psf1(true).substr(0, 2000)},
               {"version 1 cut in its table", Psf1(true).substr(0, 4 + 4096 + 100)},
               {"version 2 cut in its header", psf2.substr(0, 20)},
               {"version 2 cut in its table", psf2.substr(0, psf2.size() - 2)},
               {"version 2 with broken UTF-8 in its table", overlong}};
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadPsfFont(c.bytes, why)) << c.name;
    // A refusal must also leave a reason in why, whatever the stage at which reading stopped.
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

}  // namespace
}  // namespace velqua
