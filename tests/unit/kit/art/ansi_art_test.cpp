#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "kit/art/ansi_art_reader.h"
#include "kit/art/ansi_art_writer.h"
#include "kit/art/pc_palette.h"
#include "platform/terminal/pc_charset.h"
#include "tests/unit/platform/terminal/vterm_screen.h"

namespace velqua {
namespace {

// Binary mode matters: the fixtures hold CR LF pairs and control bytes that a text mode stream may
// change or stop at on some platforms.
ByteString Fixture(const std::string& name) {
  std::ifstream in(std::string(VELQUA_SOURCE_DIR) + "/tests/fixtures/kit/" + name,
                   std::ios::binary);
  // This records a failure but does not stop the test, so a file that cannot be opened yields
  // empty bytes and the cell checks go on to fail too.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Row and column count from 1 and are not checked here, so a caller must stay within 25 by 80.
Cell At(const AnsiArt& art, int row, int column) {
  return art.cells[static_cast<std::size_t>(CellIndex(row, column))];
}

struct ExpectedCell {
  int row, column;
  char character;
  std::uint8_t attribute;
};

struct FixtureCase {
  const char* file;
  // Counts the rows the art wrote, which can be more than the screen keeps: wrap.ans expects 30.
  int rows;
  std::size_t notes;
  // Counts cells whose bit 7 came from a bright background rather than blink. The two sauce
  // fixtures expect equal attribute bytes but counts of 2 and 0.
  int brightBackgroundCells;
  std::vector<ExpectedCell> cells;
};

// GoogleTest finds this overload by its name and argument type and uses it to print a parameter,
// so a failure names the fixture instead of dumping the struct's bytes.
void PrintTo(const FixtureCase& c, std::ostream* out) {
  *out << c.file;
}

class AnsiArtFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(AnsiArtFixtures, ReadsOntoTheTextScreen) {
  const FixtureCase& c = GetParam();
  const AnsiArt art = ReadAnsiArt(Fixture(c.file));
  EXPECT_EQ(art.rows, c.rows);
  EXPECT_EQ(art.notes.size(), c.notes);
  EXPECT_EQ(art.brightBackgroundCells, c.brightBackgroundCells);
  for (const ExpectedCell& e : c.cells) {
    const Cell cell = At(art, e.row, e.column);
    EXPECT_EQ(cell.character, static_cast<std::uint8_t>(e.character))
        << "row " << e.row << ", column " << e.column;
    EXPECT_EQ(cell.attribute, e.attribute) << "row " << e.row << ", column " << e.column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kit, AnsiArtFixtures,
    ::testing::Values(
        // bold yellow on blue; red; blink red on green; reset; reverse; bright
        // foreground 93; bright background 104 as bit 7
        FixtureCase{"colours.ans",
                    2,
                    0,
                    1,
                    {{1, 1, 'A', 0x1E},
                     {1, 2, 'B', 0x1E},
                     {1, 3, 'C', 0x04},
                     {1, 4, 'D', 0xA4},
                     {1, 5, ' ', 0x07},
                     {1, 6, 'E', 0x07},
                     {2, 1, 'R', 0x70},
                     {2, 2, 'X', 0x0E},
                     {2, 3, 'Y', 0x97},
                     {2, 4, ' ', 0x07}}},
        // CUP, CUF, CUB, CUU, CUD, CSI s/u, ESC 7/8, moves clamped at the
        // edges, an unknown sequence noted
        FixtureCase{"cursor.ans",
                    25,
                    1,
                    0,
                    {{3, 10, 'x', 7},
                     {3, 13, 'y', 7},
                     {3, 9, 'z', 7},
                     {2, 10, 'u', 7},
                     {4, 11, 'd', 7},
                     {1, 1, 'h', 7},
                     {4, 12, 'S', 7},
                     {4, 13, 'T', 7},
                     {25, 80, '!', 7}}},
        // 85 characters wrap into row 2; in art for terminals (ASCII, LF
        // line ends) a full row and a line end make no empty row; 30 rows
        // written, 25 kept
        FixtureCase{"wrap.ans",
                    30,
                    0,
                    0,
                    {{1, 80, 'a', 7},
                     {2, 5, 'a', 7},
                     {2, 6, ' ', 7},
                     {3, 80, 'b', 7},
                     {4, 1, 'c', 7},
                     {5, 1, ' ', 7},
                     {25, 1, ' ', 7}}},
        // iCE colours: blink is a bright background, stored as bit 7; the
        // SAUCE record and its comment are not art
        FixtureCase{"sauce_ice.ans",
                    1,
                    0,
                    2,
                    {{1, 1, 'B', 0xC7}, {1, 2, 'K', 0xD7}, {1, 3, ' ', 7}, {2, 1, ' ', 7}}},
        // the same bytes without iCE: blink, the same attribute bytes
        FixtureCase{
            "sauce_plain.ans", 1, 0, 0, {{1, 1, 'B', 0xC7}, {1, 2, 'K', 0xD7}, {1, 3, ' ', 7}}}),
    [](const ::testing::TestParamInfo<FixtureCase>& param) {
      std::string name = param.param.file;
      return name.substr(0, name.find('.'));
    });

TEST(AnsiArtReader, SauceFieldsAndTheEndOfFileByte) {
  const AnsiArt ice = ReadAnsiArt(Fixture("sauce_ice.ans"));
  ASSERT_TRUE(ice.sauce);
  EXPECT_TRUE(ice.sauce->IceColours());
  EXPECT_EQ(ice.sauce->title, "Test art");
  EXPECT_EQ(ice.sauce->width, 80);
  const AnsiArt plain = ReadAnsiArt(Fixture("sauce_plain.ans"));
  ASSERT_TRUE(plain.sauce);
  EXPECT_FALSE(plain.sauce->IceColours());
  EXPECT_EQ(plain.sauce->width, 160);
  // Without a record, the end-of-file byte still ends the art.
  const AnsiArt cut = ReadAnsiArt(
      "ab\x1a"
      "cd");
  EXPECT_FALSE(cut.sauce);
  // Column 3 would hold the c if reading had gone on past the 1Ah byte. The literal is split
  // before "cd" because those letters would otherwise count as hex digits of the escape.
  EXPECT_EQ(At(cut, 1, 3), (Cell{32, 7}));
}

TEST(AnsiArtReader, ControlBytesOtherThanTheFiveAreGlyphs) {
  // The length 7 is given because the fourth byte is NUL, at which a plain C string would end. The
  // five glyphs fill columns 1 to 5, so the tab starts at column 6 and moves to the next stop,
  // column 9.
  const AnsiArt art = ReadAnsiArt(std::string("\x07\x08\x0c\x00\xff\t>", 7));
  EXPECT_EQ(At(art, 1, 1).character, 7);
  EXPECT_EQ(At(art, 1, 2).character, 8);
  EXPECT_EQ(At(art, 1, 3).character, 12);
  EXPECT_EQ(At(art, 1, 4).character, 0);
  EXPECT_EQ(At(art, 1, 5).character, 0xFF);
  EXPECT_EQ(At(art, 1, 9).character, '>');  // the tab went to column 9
}

TEST(AnsiArtReader, MalformedSequencesAreNotedAndSkipped) {
  const AnsiArt art = ReadAnsiArt(
      "\x1b[38;5;200mA\x1b[1\x01"
      "B\x1b");
  EXPECT_EQ(At(art, 1, 1).character, 'A');
  EXPECT_EQ(At(art, 1, 2).character, 1);  // the byte that broke the sequence
  EXPECT_EQ(At(art, 1, 3).character, 'B');
  ASSERT_EQ(art.notes.size(), 2u);
  // A note's offset is where its sequence starts: the colour sequence takes bytes 0 to 10 and the
  // A byte 11, so the broken one begins at 12. The other note is for the ESC that ends the input.
  EXPECT_EQ(art.notes[0].offset, 12u);
  // xterm's colour 200 (FF00D7h) comes down to magenta.
  EXPECT_EQ(At(art, 1, 1).attribute, 0x05);
  EXPECT_EQ(art.mappedColours, 1);
}

// The generator's sequence is fixed by the C++ standard, so a seed gives the same picture on every
// platform. With blankPercent 0 the comparison never holds and all cells are filled; with 90 about
// nine in ten stay blank.
CellGrid RandomCarriedCells(unsigned seed, int blankPercent) {
  std::mt19937 random(seed);
  CellGrid cells;
  for (Cell& cell : cells) {
    if (static_cast<int>(random() % 100) < blankPercent) {
      continue;  // grey-on-black blanks, which the writer leaves out at a row's end
    }
    // Draws again until the art can hold the character, since the writer would replace one it
    // cannot carry and the picture would not come back equal.
    do {
      cell.character = static_cast<std::uint8_t>(random());
    } while (!ArtCarries(cell.character));
    // All eight bits are drawn, so backgrounds with bit 7 set are part of the round trip.
    cell.attribute = static_cast<std::uint8_t>(random());
  }
  return cells;
}

TEST(AnsiArtRoundTrip, EveryCarriedPictureReadsBackCellForCell) {
  std::vector<std::pair<std::string, CellGrid>> pictures;
  for (unsigned seed = 1; seed <= 4; seed++) {
    pictures.emplace_back("random " + std::to_string(seed), RandomCarriedCells(seed, 0));
    pictures.emplace_back("sparse " + std::to_string(seed), RandomCarriedCells(seed, 90));
  }
  pictures.emplace_back("blank", CellGrid{});
  CellGrid fullRows{};  // full rows followed by an empty row and at the end
  for (int column = 1; column <= 80; column++) {
    // Rows 1 and 2 are full and adjoining, row 2 is followed by an empty row, and row 25 is full
    // at the very end. A line end after a full row that was taken twice, or left out, would shift
    // the rows below it.
    for (int row : {1, 2, 4, 25}) {
      fullRows[static_cast<std::size_t>(CellIndex(row, column))] = Cell{'#', 0x1F};
    }
  }
  pictures.emplace_back("full rows", fullRows);
  for (const auto& [name, cells] : pictures) {
    const WrittenArt art = WriteAnsiArt(cells, ArtCharacters::PcCharacterSet);
    EXPECT_TRUE(art.blanked.empty()) << name;
    const AnsiArt back = ReadAnsiArt(art.text);
    EXPECT_TRUE(back.cells == cells) << name;
    // A full last row must not be counted as opening a row 26.
    EXPECT_LE(back.rows, 25) << name;
    EXPECT_TRUE(back.notes.empty()) << name;
    // The writer expresses bit 7 as blink, so reading back finds no bright backgrounds although
    // many random cells have that bit set.
    EXPECT_EQ(back.brightBackgroundCells, 0) << name;
  }
}

TEST(AnsiArtWriter, CharactersThatReadersActOnBecomeListedBlanks) {
  CellGrid cells{};
  // Tab, line feed, carriage return, end of file and escape: as raw bytes, a reader would obey
  // these instead of drawing them.
  const std::uint8_t acted[] = {9, 10, 13, 26, 27};
  for (int i = 0; i < 5; i++) {
    cells[static_cast<std::size_t>(CellIndex(3, i + 1))] = Cell{acted[i], 0x4E};
  }
  const WrittenArt art = WriteAnsiArt(cells, ArtCharacters::PcCharacterSet);
  ASSERT_EQ(art.blanked.size(), 5u);
  // The list follows the cells in order, so its fifth entry is the escape in column 5.
  EXPECT_EQ(art.blanked[4], (CellPosition{3, 5}));
  const AnsiArt back = ReadAnsiArt(art.text);
  EXPECT_EQ(At(back, 3, 5), (Cell{32, 0x4E}));  // the colours survive
}

}  // namespace
}  // namespace velqua

namespace velqua {
namespace {

TEST(AnsiArtWriter, Utf8ForTerminals) {
  CellGrid cells{};
  cells[0] = Cell{0x0D, 0x0E};  // the note glyph, yellow
  cells[1] = Cell{0xDB, 0x9E};  // the full block, blinking yellow on blue
  cells[2] = Cell{0x00, 0x1E};  // NUL, drawn as a blank
  for (int column = 1; column <= 80; column++) {
    cells[static_cast<std::size_t>(CellIndex(2, column))] = Cell{'-', 0x07};
  }
  const WrittenArt art = WriteAnsiArt(cells, ArtCharacters::Utf8);
  EXPECT_TRUE(art.blanked.empty());
  const std::string start = "\x1b[0m\x1b[93m\u266A\x1b[44;5m\u2588\x1b[25m \x1b[0m\n--";
  EXPECT_EQ(art.text.substr(0, start.size()), start);
  EXPECT_NE(art.text.find(std::string(80, '-') + "\n\n"), std::string::npos);
  const std::string end = "\n\n\x1b[0m\n";
  EXPECT_EQ(art.text.substr(art.text.size() - end.size()), end);
  std::size_t lineEnds = 0;
  for (std::size_t at = 0; (at = art.text.find('\n', at)) != std::string::npos; at++) {
    lineEnds++;
  }
  EXPECT_EQ(lineEnds, 25u);                           // the full row 2 is ended too
  EXPECT_EQ(art.text.find('\r'), std::string::npos);  // art for terminals ends its lines with LF
}

TEST(AnsiArtUtf8, WhatToAnsWritesForATerminalReadsBackCellForCell) {
  for (unsigned seed = 1; seed <= 4; seed++) {
    std::mt19937 random(seed);
    CellGrid cells;
    for (Cell& cell : cells) {
      // Every character but NUL, which a terminal shows as the blank it is.
      cell.character = static_cast<std::uint8_t>(1 + random() % 255);
      cell.attribute = static_cast<std::uint8_t>(random());
    }
    const AnsiArt back = ReadAnsiArt(WriteAnsiArt(cells, ArtCharacters::Utf8).text);
    EXPECT_TRUE(back.utf8) << seed;
    // Cells are compared one at a time so that a failure names the seed and the cell.
    for (int k = 0; k < kScreenCells; k++) {
      const auto i = static_cast<std::size_t>(k);
      ASSERT_EQ(back.cells[i], cells[i]) << "seed " << seed << ", cell " << k;
    }
    // Row 25 is full and also gets a line end, which must not count as another row.
    EXPECT_EQ(back.rows, 25) << seed;
    EXPECT_TRUE(back.notes.empty()) << seed;
  }
}

// Plain ASCII is the same in both encodings and is not reported as UTF-8. In the PC box drawing,
// C9h would start a two-byte character but no continuation byte follows, so detection falls back
// to the PC set. A forced encoding overrides the content: the block's three UTF-8 bytes then
// become three glyphs. What cannot be read becomes a question mark with a note, and the characters
// after it are still read.
TEST(AnsiArtUtf8, FoundByTheContentOrSaidByTheCaller) {
  struct Row {
    const char* name;
    ByteString art;
    ArtEncoding encoding;
    bool utf8;
    std::vector<std::uint8_t> characters;  // of row 1
    std::size_t notes;
  } rows[] = {
      {"box drawing in UTF-8",
       "\u2554\u2550\u2557",
       ArtEncoding::Detect,
       true,
       {0xC9, 0xCD, 0xBB},
       0},
      {"box drawing in the PC set",
       "\xC9\xCD\xBB",
       ArtEncoding::Detect,
       false,
       {0xC9, 0xCD, 0xBB},
       0},
      {"ASCII either way", "ab", ArtEncoding::Detect, false, {'a', 'b'}, 0},
      {"UTF-8 forced on PC bytes", "\xC9x", ArtEncoding::Utf8, true, {'?', 'x'}, 1},
      {"PC set forced on UTF-8",
       "\u2588",
       ArtEncoding::PcCharacterSet,
       false,
       {0xE2, 0x96, 0x88},
       0},
      {"a code point the set lacks", "\u20AC!", ArtEncoding::Detect, true, {'?', '!'}, 1},
      {"the glyphs of control codes",
       "\u263A\u25D8\u266A",
       ArtEncoding::Detect,
       true,
       {1, 8, 13},
       0},
  };
  for (const Row& row : rows) {
    const AnsiArt art = ReadAnsiArt(row.art, row.encoding);
    EXPECT_EQ(art.utf8, row.utf8) << row.name;
    for (std::size_t i = 0; i < row.characters.size(); i++) {
      EXPECT_EQ(At(art, 1, static_cast<int>(i) + 1).character, row.characters[i])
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
      {"38;5;9", 0x0C},            // xterm's own bright red is the PC's
      {"38;5;4", 0x01},            // ANSI blue, PC blue
      {"38;2;250;250;80", 0x0E},   // near yellow
      {"38;2;170;85;0", 0x06},     // brown exactly
      {"38;5;240", 0x08},          // a dark grey (58h): the PC's dark grey
      {"48;2;0;0;170", 0x17},      // blue background
      {"48;5;231;38;5;16", 0xF0},  // white background: bright, bit 7; black on it
      {"38:2:0:170:170", 0x03},    // colons as separators
  };
  // The sequence must end up as an attribute without a note, and be counted as a mapped colour.
  // The check is for at least one because a row may set both colours: 48;5;231;38;5;16 gives a
  // white background, 0x70 with bit 7, under black text, so 0xF0.
  for (const Row& row : rows) {
    const AnsiArt art = ReadAnsiArt("\x1b[" + std::string(row.sgr) + "mX");
    EXPECT_EQ(At(art, 1, 1).attribute, row.attribute) << row.sgr;
    EXPECT_TRUE(art.notes.empty()) << row.sgr;
    EXPECT_GE(art.mappedColours, 1) << row.sgr;
  }
  EXPECT_EQ(NearestPcColour({0xAA, 0x55, 0x00}), 6);
  // The 6 by 6 by 6 cube starts at 16, and 196 is 16 + 5 * 36: full red, no green, no blue.
  EXPECT_EQ(ArtXtermColour(196), (Rgb{255, 0, 0}));
  // The grey ramp starts at 232, and its darkest step is 8, not 0.
  EXPECT_EQ(ArtXtermColour(232), (Rgb{8, 8, 8}));
}

}  // namespace
}  // namespace velqua

namespace velqua {
namespace {

ByteString Repeated(const ByteString& piece, std::size_t times) {
  ByteString bytes;
  for (std::size_t i = 0; i < times; i++) {
    bytes += piece;
  }
  return bytes;
}

// Art with something to note in every few bytes: the first notes are kept
// with their text, the rest only counted, and the picture is read all the
// same.
TEST(AnsiArtNotes, BeyondTheFirstTheyAreCountedNotKept) {
  constexpr std::size_t kTimes = 5000;
  struct Row {
    const char* name;
    ByteString art;
    ArtEncoding encoding;
    // The total found, kept or not. The last row expects 32 rather than 5000, because a sequence
    // keeps only that many parameters and each kept 2 is noted.
    std::size_t notes;
    const char* first;
  } rows[] = {
      {"bytes that are no UTF-8", Repeated("\xff", kTimes), ArtEncoding::Utf8, kTimes,
       "byte \\xFF is no UTF-8; read as \"?\""},
      {"characters the set lacks", Repeated("\xe6\x97\xa5", kTimes), ArtEncoding::Detect, kTimes,
       "U+65E5 is no character of the PC set; read as \"?\""},
      {"sequences ignored", Repeated("\x1b[Z", kTimes), ArtEncoding::Detect, kTimes,
       "sequence ESC[Z ignored"},
      {"SGRs ignored, past the parameters a sequence keeps", "\x1b[" + Repeated("2;", kTimes) + "m",
       ArtEncoding::Detect, 32, "SGR 2 ignored"},
  };
  for (const Row& row : rows) {
    const AnsiArt art = ReadAnsiArt(row.art, row.encoding);
    // The sum checked below relies on both parts: a fixed number of notes with text, and a bare
    // count of the others. This keeps memory bounded however long the bad input is.
    ASSERT_EQ(art.notes.size(), kArtNotesKept) << row.name;
    EXPECT_EQ(art.notes[0].text, row.first) << row.name;
    EXPECT_EQ(art.notes.size() + art.notesNotKept, row.notes) << row.name;
  }
  // 5000 bad bytes are more than the 25 * 80 = 2000 cells, so the last cell must hold a question
  // mark, which shows that reading went on after notes were no longer kept.
  const AnsiArt art = ReadAnsiArt(Repeated("\xff", kTimes), ArtEncoding::Utf8);
  EXPECT_EQ(At(art, 25, 80).character, '?');
}

// A thousand parameters before the final Z still make one sequence and one note. The quoted text
// is cut and marked with dots, so the length of a note does not grow with its input.
TEST(AnsiArtNotes, ALongSequenceIsQuotedShort) {
  const AnsiArt art = ReadAnsiArt("\x1b[" + Repeated("1;", 1000) + "Z");
  ASSERT_EQ(art.notes.size(), 1u);
  EXPECT_EQ(art.notes[0].text, "sequence ESC[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;... ignored");
}

}  // namespace
}  // namespace velqua

namespace velqua {
namespace {

ByteString Times(std::string_view piece, int times) {
  ByteString bytes;
  for (int i = 0; i < times; i++) {
    bytes += piece;
  }
  return bytes;
}

// What a terminal shows of the bytes, written by a program to the terminal
// (whose output processing makes each LF a CR LF), as the kit's cells.
CellGrid AsATerminalShowsIt(ByteView art) {
  testing::VtermScreen terminal(kScreenRows, kScreenColumns);
  std::string written;
  for (const char c : art) {
    written += c == '\n' ? "\r\n" : std::string(1, c);
  }
  terminal.Feed(written);
  CellGrid cells{};
  for (int row = 1; row <= kScreenRows; row++) {
    for (int column = 1; column <= kScreenColumns; column++) {
      const char32_t seen = terminal.At(row, column).character;
      const auto code = UnicodeToPcCharacter(seen == 0 ? U' ' : seen);
      cells[static_cast<std::size_t>(CellIndex(row, column))].character = code ? *code : '?';
    }
  }
  return cells;
}

// A character written in the last column, then a character, a cursor move,
// CR LF or LF: in the PC's art (the PC set, CR LF, a SAUCE record) the
// cursor has moved to the next row at once, as ansilove places it
// (tests/e2e/kit/test_kit_wrap_as_ansilove.sh holds these cases against
// ansilove itself); in art for terminals (UTF-8, ASCII with LF) the wrap
// waits for the next character, as the terminal itself shows it.
TEST(AnsiArtWrap, ThePcsArtWrapsAtOnceArtForTerminalsAsATerminalDoes) {
  const struct {
    const char* name;
    ByteString fullRow;  // 80 characters
    const char* end;     // of the file
    bool atOnce;
  } worlds[] = {
      {"PC set", Times("\xDB", 80), "", true},
      {"ASCII with CR LF", Times("#", 80), "\r\n", true},
      {"UTF-8", Times("\u2588", 80), "", false},
      {"ASCII with LF", Times("#", 80), "\n", false},
  };
  const struct {
    const char* name;
    const char* then;  // after the full row, ending in the character placed
    int pcRow, pcColumn, terminalRow, terminalColumn;
  } cases[] = {
      {"a character", "X", 2, 1, 2, 1},
      {"a cursor move", "\x1b[5CX", 2, 6, 1, 80},
      {"CR LF", "\r\nB", 3, 1, 2, 1},
      {"LF", "\nB", 3, 1, 2, 1},
  };
  for (const auto& world : worlds) {
    for (const auto& c : cases) {
      const ByteString bytes = world.fullRow + c.then + world.end;
      const std::string name = std::string(world.name) + ": " + c.name;
      if (!world.atOnce && std::string_view(world.end) == "\n" && bytes.find('\r') != bytes.npos) {
        continue;  // a CR LF makes it art of the PC's
      }
      const AnsiArt art = ReadAnsiArt(bytes);
      EXPECT_EQ(art.wrapsAtOnce, world.atOnce) << name;
      const int row = world.atOnce ? c.pcRow : c.terminalRow;
      const int column = world.atOnce ? c.pcColumn : c.terminalColumn;
      EXPECT_EQ(At(art, row, column).character,
                static_cast<std::uint8_t>(std::string_view(c.then).back()))
          << name;
      if (!world.atOnce) {
        const CellGrid shown = AsATerminalShowsIt(bytes);
        for (int k = 0; k < kScreenCells; k++) {
          const auto i = static_cast<std::size_t>(k);
          ASSERT_EQ(art.cells[i].character, shown[i].character) << name << ", cell " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace velqua
