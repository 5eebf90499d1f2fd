// Picture text, the readable source of a screen image file.
#include "kit/picture/picture_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velqua {
namespace {

// 25 lines of the given text, or of blanks.
std::string Lines(const std::string& first = "", int count = 25) {
  std::string text = first + "\n";
  for (int line = 2; line <= count; ++line) {
    text += "\n";
  }
  return text;
}

std::string Colours(const std::string& firstRow = "", const std::string& legend = " = 07\n") {
  return "# a comment\n[legend]\n" + legend + "[grid]\n" + Lines(firstRow);
}

TEST(PictureText, MapsGlyphsToThePcCharacterSetAndFillsShortLines) {
  const std::string image = ScreenImageFromText(Lines("\u263A\u2302\u00A0\u2588<\u00E9"),
                                                Colours("WW", " = 07\nW = 8F\n"));
  ASSERT_EQ(image.size(), 4007u);
  // Pairs of character and attribute. The two W keys give 8Fh to the first two cells; the colour
  // row ends there, so the other cells take 07h from the blank key. The seventh pair lies past the
  // end of the text and is a space.
  const std::string expected("\x01\x8F\x7F\x8F\xFF\x07\xDB\x07<\x07\x82\x07 \x07", 14);
  EXPECT_EQ(image.substr(7, 14), expected);
  // Cell data starts after the 7 header bytes and a row takes 2 * 80 bytes, so row 2 begins at
  // 167.
  EXPECT_EQ(image.substr(7 + 2 * 80, 2), std::string(" \x07", 2));  // row 2 is blank
  EXPECT_EQ(image.substr(image.size() - 2), std::string(" \x07", 2));
}

TEST(PictureText, AcceptsCrLfLineEnds) {
  std::string text = Lines("ab");
  std::string crlf;
  // Only the line ends of the characters are changed; the colours stay the same, so a difference
  // in the images could come only from the CR.
  for (char c : text) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  EXPECT_EQ(ScreenImageFromText(crlf, Colours()), ScreenImageFromText(text, Colours()));
}

TEST(PictureText, NamesWhereTheSourceIsWrong) {
  using Source = PictureTextError::Source;
  struct Case {
    const char* name;
    std::string characters;
    std::string colours;
    Source source;
    int line;
    int column;
  };
  const Case cases[] = {
      {"malformed UTF-8", Lines("ab\xC3("), Colours(), Source::Characters, 1, 3},
      {"overlong encoding", Lines("\xC0\xBC"), Colours(), Source::Characters, 1, 1},
      {"not a PC glyph", Lines("a\u20ACb"), Colours(), Source::Characters, 1, 2},
      {"a tab", Lines("\t"), Colours(), Source::Characters, 1, 1},
      {"81 characters", Lines(std::string(81, 'x')), Colours(), Source::Characters, 1, 81},
      {"24 lines", Lines("", 24), Colours(), Source::Characters, 0, 0},
      {"26 lines", Lines("", 26), Colours(), Source::Characters, 0, 0},
      {"unknown key", Lines(), Colours("  Z"), Source::Colours, 5, 3},
      {"short row without a blank key", Lines(), Colours("W", "W = 0F\n"), Source::Colours, 5, 2},
      {"duplicate key", Lines(), Colours("", " = 07\n = 08\n"), Source::Colours, 4, 1},
      {"bad legend entry", Lines(), Colours("", "W 0F\n"), Source::Colours, 3, 0},
      {"bad hex", Lines(), Colours("", "W = 0G\n"), Source::Colours, 3, 0},
      {"81 keys", Lines(), Colours(std::string(81, ' ')), Source::Colours, 5, 81},
      {"grid of 24 rows", Lines(), "[legend]\n = 07\n[grid]\n" + Lines("", 24), Source::Colours, 0,
       0},
      {"no legend", Lines(), "[grid]\n" + Lines(), Source::Colours, 1, 0},
      {"text after the grid", Lines(), Colours() + "extra\n", Source::Colours, 30, 0},
  };
  for (const Case& c : cases) {
    try {
      ScreenImageFromText(c.characters, c.colours);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const PictureTextError& error) {
      EXPECT_EQ(error.source, c.source) << c.name;
      EXPECT_EQ(error.line, c.line) << c.name << ": " << error.what();
      EXPECT_EQ(error.column, c.column) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace velqua
