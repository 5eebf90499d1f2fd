#include <gtest/gtest.h>

#include <optional>

#include "kit/art/binary_text_reader.h"
#include "kit/art/xbin_reader.h"
#include "kit/kit_error.h"
#include "kit/picture/file_kind.h"

namespace velqua {
namespace {

Cell At(const CellArt& art, int row, int column) {
  return art.cells[static_cast<std::size_t>(CellIndex(row, column))];
}

ByteString Pairs(std::size_t cells, char character, char attribute) {
  ByteString pairs;
  for (std::size_t k = 0; k < cells; k++) {
    pairs += character;
    pairs += attribute;
  }
  return pairs;
}

// A SAUCE record for BinaryText: its file type is half the width.
ByteString BinarySauce(int columns, bool ice) {
  ByteString record = "SAUCE00";
  record.resize(128, ' ');
  record[94] = 5;
  record[95] = static_cast<char>(columns / 2);
  record[96] = record[97] = record[98] = record[99] = 0;
  record[104] = 0;
  record[105] = ice ? 1 : 0;
  return "\x1a" + record;
}

ByteString XBinHeader(int width, int height, int fontHeight, std::uint8_t flags) {
  return ByteString("XBIN\x1a") + static_cast<char>(width & 0xFF) + static_cast<char>(width >> 8) +
         static_cast<char>(height & 0xFF) + static_cast<char>(height >> 8) +
         static_cast<char>(fontHeight) + static_cast<char>(flags);
}

TEST(BinaryText, OneHundredAndSixtyColumnsUnlessSauceSaysOtherwise) {
  // Two rows of 160: "A" on blue in column 1, "B" in column 81 (cut off).
  ByteString wide = Pairs(320, ' ', 0x07);
  wide[0] = 'A';
  wide[1] = 0x1F;
  wide[2 * 80] = 'B';
  const CellArt art = ReadBinaryText(wide);
  EXPECT_EQ(At(art, 1, 1), (Cell{'A', 0x1F}));
  EXPECT_EQ(At(art, 2, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(art.warnings,
            (std::vector<std::string>{
                "the art is 160 columns wide; what lies right of column 80 is cut off",
                "with no SAUCE record to give its width, a BIN is read as 160 columns; give its "
                "width with --width N (--width 80 reads it as 4 rows of 80 columns)"}));

  // 80 columns by its SAUCE record, iCE colours: bit 7 is a bright background.
  ByteString narrow = Pairs(80 * 26, 'x', static_cast<char>(0xC1)) + BinarySauce(80, true);
  const CellArt ice = ReadBinaryText(narrow);
  EXPECT_EQ(At(ice, 25, 80), (Cell{'x', 0xC1}));
  EXPECT_EQ(ice.brightBackgroundCells, 2000);
  EXPECT_EQ(ice.warnings,
            std::vector<std::string>{"the art is 26 rows tall; only its first 25 rows are kept"});
  EXPECT_EQ(KindOf(narrow), FileKind::BinaryText);

  const CellArt shortRow = ReadBinaryText(Pairs(90, 'y', 0x07));  // a row and a bit of 160
  EXPECT_EQ(At(shortRow, 1, 80).character, 'y');
  EXPECT_EQ(shortRow.warnings[0], "the data is short: 90 of 160 cells; the rest is left blank");
}

// A plain dump of the 80 x 25 screen, 4000 bytes: the convention's 160
// columns garble it, and the warning says how to give its width; --width
// reads it whole, before what a SAUCE record says.
TEST(BinaryText, AGivenWidthComesFirst) {
  ByteString screen;
  for (int row = 1; row <= kScreenRows; row++) {
    screen += Pairs(kScreenColumns, static_cast<char>('a' + row % 26), 0x1E);
  }
  const struct {
    const char* name;
    ByteString file;
    std::optional<int> width;
    Cell at25_80;
    std::size_t warnings;
    bool hint;
  } cases[] = {
      {"no width", screen, std::nullopt, {' ', 0x07}, 3, true},
      {"--width 80", screen, 80, {'z', 0x1E}, 0, false},
      {"--width 80 over SAUCE's 160", screen + BinarySauce(160, false), 80, {'z', 0x1E}, 0, false},
      {"SAUCE's 80", screen + BinarySauce(80, false), std::nullopt, {'z', 0x1E}, 0, false},
      {"--width 40", screen, 40, {' ', 0x07}, 1, false},  // 50 rows: cut below
      {"short of one row of 160", Pairs(50, 'q', 0x07), std::nullopt, {' ', 0x07}, 2, true},
      {"--width 50, one whole row", Pairs(50, 'q', 0x07), 50, {' ', 0x07}, 0, false},
  };
  for (const auto& c : cases) {
    const CellArt art = ReadBinaryText(c.file, c.width);
    EXPECT_EQ(At(art, 25, 80), c.at25_80) << c.name;
    EXPECT_EQ(At(art, 1, 1).attribute, c.file.size() > 1 ? c.file[1] : 0x07) << c.name;
    EXPECT_EQ(art.warnings.size(), c.warnings) << c.name;
    const bool hinted =
        !art.warnings.empty() && art.warnings.back().find("--width") != std::string::npos;
    EXPECT_EQ(hinted, c.hint) << c.name;
  }
}

TEST(XBin, PlainAndCompressedImagesReadAlike) {
  // 80 x 1: "AB" on blue, then 78 blanks on grey.
  const ByteString plain = XBinHeader(80, 1, 16, 0) +
                           "A\x1F"
                           "B\x1F" +
                           Pairs(78, ' ', 0x07);
  const ByteString runs = XBinHeader(80, 1, 16, 4) +
                          "\x40"
                          "A\x1F"  // kind 1: "A", one attribute
                          "\x80\x1F"
                          "B"  // kind 2: attribute 1Fh, one character
                          "\xC0 \x07"
                          "\xFF \x07"  // kind 3: 1 + 64 blanks
                          "\x0C" +
                          Pairs(13, ' ', 0x07);  // kind 0: 13 pairs
  for (const ByteString& file : {plain, runs}) {
    const CellArt art = ReadXBin("X", file);
    EXPECT_EQ(At(art, 1, 1), (Cell{'A', 0x1F}));
    EXPECT_EQ(At(art, 1, 2), (Cell{'B', 0x1F}));
    EXPECT_EQ(At(art, 1, 80), (Cell{' ', 0x07}));
    EXPECT_TRUE(art.warnings.empty()) << art.warnings[0];
  }
}

// A compressed image that claims the most cells a header can give, its
// runs filling far more than the screen: only the screen is laid, and the
// rest is counted for the warnings.
TEST(XBin, HugeClaimedSizesCostOnlyTheScreen) {
  const ByteString run =
      "\xff"
      "A\x1f";  // 64 times A, yellow on blue
  ByteString runs;
  for (int i = 0; i < 100000; i++) {
    runs += run;
  }
  const CellArt art = ReadXBin("X", XBinHeader(65535, 65535, 16, 4) + runs);
  EXPECT_EQ(At(art, 1, 1).character, 'A');
  EXPECT_EQ(At(art, 25, 80).attribute, 0x1F);
  EXPECT_EQ(art.warnings, (std::vector<std::string>{
                              "the data is short: 6400000 of 4294836225 cells; the rest is left "
                              "blank",
                              "the art is 65535 columns wide; what lies right of column 80 is "
                              "cut off",
                              "the art is 65535 rows tall; only its first 25 rows are kept"}));
  // Blank runs below the screen cut nothing off.
  ByteString blankBelow =
      "\xff"
      "A\x1f";
  for (int i = 0; i < 100; i++) {
    blankBelow +=
        "\xff"
        " \x07";
  }
  EXPECT_EQ(ReadXBin("X", XBinHeader(64, 65535, 16, 4) + blankBelow).warnings,
            (std::vector<std::string>{
                "the data is short: 6464 of 4194240 cells; the rest is left blank"}));
}

TEST(XBin, PaletteComesDownToPcColoursAndTheFontIsNoted) {
  // Colour 1 is red in this palette, colour 2 bright white; a font of 8 lines.
  ByteString palette(48, '\0');
  palette[3] = 63;
  palette[6] = palette[7] = palette[8] = 63;
  const ByteString file = XBinHeader(80, 30, 8, 1 | 2 | 8) + palette + ByteString(8 * 256, '\x55') +
                          "Q\x21" + Pairs(80 * 30 - 1, ' ', 0x00);
  const CellArt art = ReadXBin("X", file);
  // Foreground 1 (red) on background 2 (white, bright under iCE colours).
  EXPECT_EQ(At(art, 1, 1), (Cell{'Q', 0xF4}));
  EXPECT_EQ(art.brightBackgroundCells, 1);
  const std::vector<std::string> warnings = {
      "its palette is brought down to the nearest PC colours",
      "its font of 256 characters is not used: the show draws the PC's own",
  };
  EXPECT_EQ(art.warnings, warnings);  // the blank rows below 25 are no loss
}

TEST(XBin, FilesCutShortOrEmptyAreRefused) {
  struct Row {
    ByteString file;
    const char* message;
  } rows[] = {
      {"XBIN\x1a\x50", "X: the XBin file is cut short in its header"},
      {XBinHeader(80, 25, 16, 1) + "abc", "X: the XBin file is cut short in its palette"},
      {XBinHeader(80, 25, 16, 2) + "abc", "X: the XBin file is cut short in its font"},
      {XBinHeader(0, 25, 16, 0), "X: the XBin file holds no cells (0 x 25)"},
      {"hello", "X: not an XBin file: it does not begin with \"XBIN\" and 1Ah"},
  };
  for (const Row& row : rows) {
    try {
      ReadXBin("X", row.file);
      ADD_FAILURE() << row.message;
    } catch (const KitFailure& failure) {
      EXPECT_STREQ(failure.what(), row.message);
    }
  }
}

}  // namespace
}  // namespace velqua
