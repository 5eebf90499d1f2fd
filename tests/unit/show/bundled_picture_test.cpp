// The bundled picture: built by the converter from its source, its figures
// where the show animates them well.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "kit/picture/picture_text.h"
#include "platform/cells.h"
#include "tests/unit/show/show_rig.h"

namespace velqua {
namespace {

std::string ReadAsset(const std::string& name) {
  std::ifstream in(std::string(VELQUA_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::uint8_t CharacterAt(const std::string& file, int row, int column) {
  return static_cast<std::uint8_t>(file[7 + static_cast<std::size_t>(CellIndex(row, column)) * 2]);
}

TEST(BundledPicture, IsTheConverterOutputOfItsSource) {
  const std::string file = ReadAsset("VELQUA.SCR");
  EXPECT_EQ(file, ScreenImageFromText(ReadAsset("velqua.txt"), ReadAsset("velqua.colours")));
  // Kind marker FDh, B800h:0000h, 4000 bytes: the whole colour text screen.
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
  EXPECT_EQ(file.size(), 4007u);
}

// Where the figures stand: birds in the sky, a pair beside the subtitle and
// five pairs of dancers on the stage. None in row 1 (the show would fail
// there) or row 25 (never probed), none stacked on another, and every cell
// above one blank, since the animation leaves it blank.
TEST(BundledPicture, FiguresStandWhereTheirAnimationReadsWell) {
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
  EXPECT_FALSE(AnimationStarts(changes, picture).empty());
  for (const CellChange& change : changes) {
    const std::uint8_t here = picture.At(change.row, change.column).character;
    const std::uint8_t below =
        change.row < kScreenRows ? picture.At(change.row + 1, change.column).character : 0;
    EXPECT_TRUE(here == '<' || here == '>' || below == '<' || below == '>')
        << change.row << "," << change.column;
  }
}

}  // namespace
}  // namespace velqua
