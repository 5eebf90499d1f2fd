/*
 * ANSI art is read from the kinds of input people bring: UTF-8, PC bytes and colours richer than
 * the 16 of the PC. One test sends random screens through the writer and back through the reader,
 * while tables of short inputs fix how the encoding is chosen and how a colour is reduced. The
 * last two tests cover telling file kinds apart and the report's warnings about the cell above a
 * figure. Characters that cannot be kept become '?' with a note, so the tests look at the notes as
 * well as the cells.
 */
#include <gtest/gtest.h>

#include <random>

#include "kit/art/ansi_art_reader.h"
#include "kit/art/ansi_art_writer.h"
#include "kit/picture/file_kind.h"
#include "kit/kit_error.h"
#include "kit/art/pc_palette.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {
namespace {

// Row and column count from 1, and the caller has to stay within 25 x 80, as the index is not
// checked here.
Cell At(const CellGrid& cells, int row, int column) {
  return cells[static_cast<std::size_t>(CellIndex(row, column))];
}

TEST(AnsiArtUtf8, WhatToAnsWritesForATerminalReadsBackCellForCell) {
  for (unsigned seed = 1; seed <= 4; seed++) {
    // The standard fixes what mt19937 yields for a seed, so a failure named by its seed can be
    // repeated on another machine.
    std::mt19937 random(seed);
    CellGrid cells;
    for (Cell& cell : cells) {
      // Every character but NUL, which a terminal shows as the blank it is.
      cell.character = static_cast<std::uint8_t>(1 + random() % 255);
      // Attributes take on all 256 values, so blinking or bright backgrounds are covered as well
      // as the plain colours.
      cell.attribute = static_cast<std::uint8_t>(random());
    }
    const AnsiArt back = ReadAnsiArt(WriteAnsiArt(cells, ArtCharacters::Utf8).text);
    EXPECT_TRUE(back.utf8) << seed;
    for (int k = 0; k < kScreenCells; k++) {
      const auto i = static_cast<std::size_t>(k);
      ASSERT_EQ(back.cells[i], cells[i]) << "seed " << seed << ", cell " << k;
    }
    // The art fills the last column of row 25; the reader must not count a further row or note a
    // loss because of that.
    EXPECT_EQ(back.rows, 25) << seed;
    EXPECT_TRUE(back.notes.empty()) << seed;
  }
}

TEST(AnsiArtUtf8, FoundByTheContentOrSaidByTheCaller) {
  struct Row {
    const char* name;
    ByteString art;
    ArtEncoding encoding;
    bool utf8;
    std::vector<std::uint8_t> characters;  // of row 1
    std::size_t notes;
  } rows[] = {
      {"box drawing in UTF-8", "\u2554\u2550\u2557", ArtEncoding::Detect, true, {0xC9, 0xCD, 0xBB}, 0},
      {"box drawing in the PC set", "\xC9\xCD\xBB", ArtEncoding::Detect, false, {0xC9, 0xCD, 0xBB}, 0},
      {"ASCII either way", "ab", ArtEncoding::Detect, false, {'a', 'b'}, 0},
      {"UTF-8 forced on PC bytes", "\xC9x", ArtEncoding::Utf8, true, {'?', 'x'}, 1},
      {"PC set forced on UTF-8", "\u2588", ArtEncoding::PcCharacterSet, false, {0xE2, 0x96, 0x88}, 0},
      {"a code point the set lacks", "\u20AC!", ArtEncoding::Detect, true, {'?', '!'}, 1},
      {"the glyphs of control codes", "\u263A\u25D8\u266A", ArtEncoding::Detect, true, {1, 8, 13}, 0},
  };
  for (const Row& row : rows) {
    const AnsiArt art = ReadAnsiArt(row.art, row.encoding);
    EXPECT_EQ(art.utf8, row.utf8) << row.name;
    for (std::size_t i = 0; i < row.characters.size(); i++) {
      EXPECT_EQ(At(art.cells, 1, static_cast<int>(i) + 1).character, row.characters[i])
          << row.name << ", column " << i + 1;
    }
    EXPECT_EQ(art.notes.size(), row.notes) << row.name;
  }
}

TEST(AnsiArtColours, RicherColoursComeDownToTheNearestPcColour) {
  struct Row {
    const char* sgr;
    std::uint8_t attribute;
  } rows[] = {
      {"38;5;9", 0x0C},          // xterm's own bright red is the PC's
      {"38;5;4", 0x01},          // ANSI blue, PC blue
      {"38;2;250;250;80", 0x0E}, // near yellow
      {"38;2;170;85;0", 0x06},   // brown exactly
      {"38;5;240", 0x08},        // a dark grey (58h): the PC's dark grey
      {"48;2;0;0;170", 0x17},    // blue background
      {"48;5;231;38;5;16", 0xF0},  // white background: bright, bit 7; black on it
      {"38:2:0:170:170", 0x03},  // colons as separators
  };
  for (const Row& row : rows) {
    const AnsiArt art = ReadAnsiArt("\x1b[" + std::string(row.sgr) + "mX");
    EXPECT_EQ(At(art.cells, 1, 1).attribute, row.attribute) << row.sgr;
    EXPECT_TRUE(art.notes.empty()) << row.sgr;
    EXPECT_GE(art.mappedColours, 1) << row.sgr;
  }
  EXPECT_EQ(NearestPcColour({0xAA, 0x55, 0x00}), 6);
  // Index 196 is 16 + 36 * 5, full red in the 6 x 6 x 6 colour cube; 232 is the first step of the
  // grey ramp.
  EXPECT_EQ(ArtXtermColour(196), (Rgb{255, 0, 0}));
  EXPECT_EQ(ArtXtermColour(232), (Rgb{8, 8, 8}));
}

// The table has the same rows as the test of this name in file_kind_test.cpp, so a change to a
// kind or to the wording of a reason has to be made in both.
TEST(FileKind, WhatAFileIsFoundByItsContent) {
  struct Row {
    const char* name;
    ByteString file;
    FileKind kind;
    const char* why;
  } rows[] = {
      {"empty", "", FileKind::Empty, "it is empty"},
      {"screen image", MakeScreenImage(CellGrid{}), FileKind::ScreenImage, ""},
      {"short screen image", "\xFD\x00", FileKind::ScreenImage, ""},
      {"ANSI art", "\x1b[1;33mHI", FileKind::AnsiArt, "it looks like ANSI art"},
      {"ANSI art in the PC set", "\xDB\xDB\x1b[0m", FileKind::AnsiArt, "it looks like ANSI art"},
      {"text", "hello\r\n\u2588\n", FileKind::Text, "it looks like text"},
      {"XBin", "XBIN\x1a\x50", FileKind::XBin, "it is an XBin file"},
      {"other", ByteString("\x00\x01\x02", 3), FileKind::Other, "it begins with 00h"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(KindOf(row.file), row.kind) << row.name;
    if (row.kind == FileKind::ScreenImage) {
      EXPECT_NO_THROW(RequireScreenImage(row.name, row.file));
      continue;
    }
    try {
      RequireScreenImage("F", row.file);
      ADD_FAILURE() << row.name << ": taken as a screen image";
    } catch (const KitFailure& failure) {
      EXPECT_EQ(std::string(failure.what()).rfind("F: not a screen image file: " +
                                                      std::string(row.why), 0),
                0u)
          << row.name << ": " << failure.what();
    }
  }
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
  // Warnings follow the figures from left to right along row 5. Column 20 is missing because FFh
  // is drawn blank, and the figure in row 4 has only an empty cell above it.
  std::vector<std::string> expected = {
      "P: figure \">\" at row 5, column 10: the cell above it holds character DBh, which the "
      "show leaves blank after the figure's dance",
      "P: figure \"<\" at row 5, column 30: its animation wipes out the figure above it",
  };
  EXPECT_EQ(report.warnings, expected);
}

}  // namespace
}  // namespace velqua
