/*
 * Screen image files are built in memory and the report on them is checked: its text, its warnings
 * and the figures it finds. The first tests write the file header by hand, so that address, stated
 * length and real data size can disagree. The later ones fill a cell grid and let MakeScreenImage
 * wrap it, since there only the characters on the screen matter.
 */
#include "kit/picture/picture_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit_error.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {
namespace {

// Builds a file from its seven header bytes, the mark FDh and three 16-bit words with the low byte
// first, followed by filler. The stated length and dataBytes are separate, so a case can have too
// little data or some left over.
ByteString Image(std::uint16_t segment, std::uint16_t offset, std::uint16_t length,
                 std::size_t dataBytes) {
  ByteString file = {static_cast<char>(0xFD),         static_cast<char>(segment & 0xFF),
                     static_cast<char>(segment >> 8), static_cast<char>(offset & 0xFF),
                     static_cast<char>(offset >> 8),  static_cast<char>(length & 0xFF),
                     static_cast<char>(length >> 8)};
  return file + ByteString(dataBytes, 'x');
}

struct CoverageCase {
  const char* name;
  ByteString file;
  const char* covers;
  std::vector<std::string> warningStarts;
};

TEST(PictureReport, CoverageAndDataWarnings) {
  // Offsets count from B8000h, two bytes a cell and 160 a row. B000h:8000h is that same address.
  // F00h is 3840, the start of row 25, so 160 of 400 bytes fit and 240 fall outside. The short
  // file's 1000 bytes are 500 cells, six rows and 20 columns, and its data ends at file offset 7 +
  // 1000.
  const CoverageCase cases[] = {
      {"whole screen",
       Image(0xB800, 0, 4000, 4000),
       "all 2000 cells of the 80 x 25 text screen",
       {}},
      {"same place, other segment",
       Image(0xB000, 0x8000, 4000, 4010),
       "all 2000 cells of the 80 x 25 text screen",
       {}},
      {"row 2 only",
       Image(0xB800, 0xA0, 160, 160),
       "from row 2, column 1 (character) to row 2, column 80 (attribute)",
       {}},
      {"odd start",
       Image(0xB800, 1, 2, 2),
       "from row 1, column 1 (attribute) to row 1, column 2 (character)",
       {}},
      {"running off the end",
       Image(0xB800, 0xF00, 400, 400),
       "from row 25, column 1 (character) to row 25, column 80 (attribute)",
       {"f: 240 data bytes land outside the text screen"}},
      {"elsewhere",
       Image(0xA000, 0, 16, 16),
       "no cell of the text screen",
       {"f: 16 data bytes land outside"}},
      {"short data",
       Image(0xB800, 0, 4000, 1000),
       "from row 1, column 1 (character) to row 7, column 20 (attribute)",
       {"f: offset 1007: the data is short, 1000 of 4000 bytes; the show loads them and then "
        "ends with error 54, Bad file mode"}},
  };
  for (const CoverageCase& c : cases) {
    const PictureReport report = DescribePicture("f", c.file);
    EXPECT_NE(report.text.find(std::string("covers       ") + c.covers + "\n"), std::string::npos)
        << c.name << "\n"
        << report.text;
    // The count has to match before the loop below uses the same index in both lists.
    ASSERT_EQ(report.warnings.size(), c.warningStarts.size()) << c.name;
    for (std::size_t i = 0; i < c.warningStarts.size(); i++) {
      EXPECT_EQ(report.warnings[i].rfind(c.warningStarts[i], 0), 0u) << c.name;
    }
  }
}

TEST(PictureReport, HeaderFieldsAndAShortHeader) {
  // 4000 bytes from B8000h end at B8000h + FA0h - 1 = B8F9Fh, and the 5 bytes beyond the stated
  // length are reported but not taken as part of the picture.
  const PictureReport report = DescribePicture("p.scr", Image(0xB800, 0, 4000, 4005));
  EXPECT_NE(report.text.find("segment      B800h"), std::string::npos);
  EXPECT_NE(report.text.find("address      B8000h to B8F9Fh"), std::string::npos);
  EXPECT_NE(report.text.find("after data   5 bytes, never read"), std::string::npos);
  EXPECT_THROW(DescribePicture("p.scr", "\xFD\x00"), KitFailure);
}

// Only '<' and '>' count as figures, and only in rows 1 to 24, so the two at the corners of that
// range are found while the '=' and the one in row 25 are not.
TEST(PictureReport, FiguresInRowsOneToTwentyFour) {
  CellGrid cells{};
  const auto put = [&cells](int row, int column, char c) {
    cells[static_cast<std::size_t>(CellIndex(row, column))].character =
        static_cast<std::uint8_t>(c);
  };
  put(1, 5, '<');
  put(24, 80, '>');
  put(25, 1, '<');  // never probed
  put(10, 10, '=');
  EXPECT_EQ(FindFigures(cells), (std::vector<Figure>{{'<', 1, 5}, {'>', 24, 80}}));
}

TEST(PictureReport, FiguresTheShowWouldTripOver) {
  CellGrid cells{};
  const auto put = [&cells](int row, int column, char c) {
    cells[static_cast<std::size_t>(CellIndex(row, column))].character =
        static_cast<std::uint8_t>(c);
  };
  put(1, 5, '<');   // the animation needs row 0
  put(2, 70, '>');  // in row 1 once the start-up scroll has run
  put(11, 3, '<');
  put(12, 3, '>');  // wipes out the one above
  const PictureReport report = DescribePicture("p", MakeScreenImage(cells));
  EXPECT_NE(report.text.find("figures      4\n    < 1,5   > 2,70   < 11,3   > 12,3\n"),
            std::string::npos)
      << report.text;
  // Four figures give three warnings: the one at 11,3 gets none of its own, as the clash is
  // reported for the figure below it. The untouched cells hold character 0, which counts as blank,
  // so no warning comes from them.
  ASSERT_EQ(report.warnings.size(), 3u);
  EXPECT_EQ(report.warnings[0],
            "p: figure \"<\" at row 1, column 5: the show ends with error 5, Illegal function "
            "call when it animates it (its animation needs the row above)");
  EXPECT_EQ(report.warnings[1].rfind("p: figure \">\" at row 2, column 70: started with", 0), 0u);
  EXPECT_EQ(report.warnings[2],
            "p: figure \">\" at row 12, column 3: its animation wipes out the figure above it");
}

TEST(PictureReport, AFigureWhoseCellAboveIsNotBlank) {
  CellGrid cells{};
  auto put = [&](int row, int column, std::uint8_t character) {
    cells[static_cast<std::size_t>(CellIndex(row, column))] = Cell{character, 0x07};
  };
  put(5, 10, '>');
  put(4, 10, 0xDB);  // a block above: the dance leaves a blank there
  put(5, 20, '<');
  put(4, 20, 0xFF);  // drawn blank already
  put(5, 30, '<');
  put(4, 30, '>');  // a figure above: the older warning
  const PictureReport report = DescribePicture("P", MakeScreenImage(cells));
  std::vector<std::string> expected = {
      "P: figure \">\" at row 5, column 10: the cell above it holds character DBh, which the "
      "show leaves blank after the figure's dance",
      "P: figure \"<\" at row 5, column 30: its animation wipes out the figure above it",
  };
  // The whole list is compared, which also proves that FFh above a figure gives no warning and
  // that a figure above gives the wipe-out warning alone, not the one about a cell that is not
  // blank.
  EXPECT_EQ(report.warnings, expected);
}

}  // namespace
}  // namespace velqua
