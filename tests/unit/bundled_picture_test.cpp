// The bundled picture and the converter that builds it from its source.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/cells.h"
#include "show_rig.h"
#include "kit/picture/picture_text.h"

namespace velqua {
namespace {

// Binary mode keeps the bytes as they are stored, since the tests compare them and index into them
// by offset.
std::string ReadAsset(const std::string& name) {
  std::ifstream in(std::string(VELQUA_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Cells follow the 7 header bytes as pairs of character and attribute, row by row. Rows and
// columns count from 1: row 2, column 1 is cell 80, so its character is byte 7 + 160 = 167.
std::uint8_t CharacterAt(const std::string& file, int row, int column) {
  return static_cast<std::uint8_t>(file[7 + static_cast<std::size_t>(CellIndex(row, column)) * 2]);
}

// The header holds zero bytes, so the expected string is built with its length, 7; without it the
// literal would end after FDh.
TEST(BundledPicture, IsTheConverterOutputOfItsSource) {
  const std::string file = ReadAsset("VELQUA.SCR");
  EXPECT_EQ(file, ScreenImageFromText(ReadAsset("velqua.txt"), ReadAsset("velqua.colours")));
  // Kind marker FDh, B800h:0000h, 4000 bytes: the whole colour text screen.
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
  // 7 header bytes and 25 rows of 80 cells at 2 bytes each.
  EXPECT_EQ(file.size(), 4007u);
}

// Where the figures stand: birds in the sky, a pair beside the subtitle and
// five pairs of dancers on the stage. None in row 1 (the show would fail
// there) or row 25 (never probed), none stacked on another, and every cell
// above one blank, since the animation leaves it blank.
TEST(BundledPicture, FiguresStandWhereTheirAnimationReadsWell) {
  // Pairs of row and column. The whole set is compared, so any other '<' or '>' in the picture,
  // even within a text, counts as a figure and fails the test.
  const std::set<std::pair<int, int>> intended = {
      {3, 12},  {3, 24},  {3, 67},  {4, 14},  {4, 58},  {4, 69},  {14, 17}, {14, 64}, {21, 9},
      {21, 11}, {21, 22}, {21, 24}, {21, 39}, {21, 41}, {21, 56}, {21, 58}, {21, 69}, {21, 71}};
  const std::string file = ReadAsset("VELQUA.SCR");
  std::set<std::pair<int, int>> found;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const std::uint8_t c = CharacterAt(file, row, column);
      if (c == '<' || c == '>') {
        found.insert({row, column});
        // This has to stop the test before the next line, which would otherwise look up row 0,
        // outside the picture.
        ASSERT_GT(row, 1);
        EXPECT_EQ(CharacterAt(file, row - 1, column), ' ') << "above " << row << "," << column;
      }
    }
  }
  EXPECT_EQ(found, intended);
}

// The show on the bundled picture: it stands on the screen, and the figures
// come alive in their own cells and the cells above them, nowhere else.
TEST(BundledPicture, ItsFiguresComeAliveInTheShow) {
  const std::string file = ReadAsset("VELQUA.SCR");
  Picture picture;
  for (int i = 0; i < kScreenCells; ++i) {
    const auto at = static_cast<std::size_t>(7 + 2 * i);
    picture.cells[static_cast<std::size_t>(i)] =
        Cell{static_cast<std::uint8_t>(file[at]), static_cast<std::uint8_t>(file[at + 1])};
  }
  ShowRig rig(file);
  rig.machine.keyboard.Script(8'000'000'000, {' ', 57});
  EXPECT_EQ(rig.Run(), 0);
  ASSERT_FALSE(rig.machine.display.frames.empty());
  EXPECT_TRUE(rig.machine.display.frames.front().cells == picture.cells);
  const auto changes = ChangesBeforeClear(rig.machine.display, picture.cells);
  // Without a single change the loop below would check nothing and pass, so some animation has to
  // be seen first.
  EXPECT_FALSE(AnimationStarts(changes, picture).empty());
  for (const CellChange& change : changes) {
    const std::uint8_t here = picture.At(change.row, change.column).character;
    // The bottom row has nothing below it; 0 stands in, which is no figure. For the figure at 21,9
    // the cells 21,9 and 20,9 may change.
    const std::uint8_t below =
        change.row < kScreenRows ? picture.At(change.row + 1, change.column).character : 0;
    EXPECT_TRUE(here == '<' || here == '>' || below == '<' || below == '>')
        << change.row << "," << change.column;
  }
}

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
  // Seven cells. "WW" gives the first two 8F; the rest of the grid row is blank and takes the
  // blank key's 07. The text has six glyphs, so the seventh cell is already a filled-in space.
  const std::string expected("\x01\x8F\x7F\x8F\xFF\x07\xDB\x07<\x07\x82\x07 \x07", 14);
  EXPECT_EQ(image.substr(7, 14), expected);
  EXPECT_EQ(image.substr(7 + 2 * 80, 2), std::string(" \x07", 2));  // row 2 is blank
  EXPECT_EQ(image.substr(image.size() - 2), std::string(" \x07", 2));
}

TEST(PictureText, AcceptsCrLfLineEnds) {
  std::string text = Lines("ab");
  std::string crlf;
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
      // Reached only when nothing was thrown: a source that converts is the failure here.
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
