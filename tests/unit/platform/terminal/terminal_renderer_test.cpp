/*
 * Checks the byte strings that turn an 80 x 25 grid of PC cells into terminal output.
 * TerminalRenderer remembers what it sent, and Present returns the bytes for the difference alone.
 * Many tests therefore feed the returned strings in order to a VtermScreen, an emulated terminal,
 * and compare its cells, colours and cursor with the grid; a string left out would make the two
 * drift apart. Others compare the bytes themselves, or check choices made before drawing: the
 * colour depth from the environment, the terminal's answers and the nearest palette entries.
 */
#include "platform/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/posix/terminal_capabilities.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/terminal/pc_charset.h"
#include "platform/terminal/xterm_colours.h"
#include "tests/unit/platform/terminal/vterm_screen.h"

namespace velqua {
namespace {

// Both number the eight colours by bits, but a PC has blue as 1 and red as 4 while ANSI has them
// the other way round. Swapping those two bits turns PC 1, blue, into ANSI 4 and PC 6, brown, into
// ANSI 3.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// These three character codes all appear as an empty cell, so the comparison with the emulated
// screen treats them as a space.
bool IsBlank(std::uint8_t character) {
  return character == 0 || character == 32 || character == 255;
}

CellGrid EveryCharacterAndAttribute() {
  CellGrid grid;
  for (int i = 0; i < kScreenCells; ++i) {
    // Since 7 shares no factor with 256, each run of 256 cells goes through all 256 attributes.
    // Adding i / 256 shifts the pairing in each run: character 0 has attribute 0 in cell 0 and
    // attribute 1 in cell 256.
    grid[static_cast<std::size_t>(i)] = Cell{static_cast<std::uint8_t>(i % 256),
                                             static_cast<std::uint8_t>((i * 7 + i / 256) % 256)};
  }
  return grid;
}

TEST(PosixRenderer, GlyphsOfThePcCharacterSet) {
  EXPECT_EQ(PcCharacterToUnicode(0x00), U' ');
  EXPECT_EQ(PcCharacterToUnicode(0x01), U'\u263A');
  EXPECT_EQ(PcCharacterToUnicode(0x1B), U'\u2190');
  EXPECT_EQ(PcCharacterToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(PcCharacterToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(PcCharacterToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(PcCharacterToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(PcCharacterToUnicode(0xFF), U' ');
  for (int code = 0; code < 256; ++code) {
    const char ascii = PcCharacterToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << "code " << code;
    // Printable ASCII must stay itself. 0x7F is left out because in the PC set it is a glyph,
    // U+2302, and not a control code.
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(ascii, code);
    }
  }
}

// COLORTERM, TERM and VELQUA_COLOURS, each set or not.
struct ColourSettings {
  const char* colourTerm;
  const char* term;
  const char* chosen;

  // A null pointer leaves the variable out, while "" sets it to nothing. The rows use both, since
  // unset and empty are separate cases for the code that reads them.
  SimulatedEnvironment Environment() const {
    SimulatedEnvironment environment;
    // The first element names std::pair so that the type of the list can be deduced; the bare
    // braces after it are converted to that type.
    for (const auto& [name, value] :
         {std::pair{"COLORTERM", colourTerm}, {"TERM", term}, {"VELQUA_COLOURS", chosen}}) {
      if (value != nullptr) {
        environment.variables[name] = value;
      }
    }
    return environment;
  }
  // Labels a failing row, with "-" for a variable that is not set.
  std::string Name() const {
    return std::string(colourTerm ? colourTerm : "-") + " " + (term ? term : "-") + " " +
           (chosen ? chosen : "-");
  }
};

// A row of settings and what the environment they make should decide.
template <typename Decided>
struct SettingsRow {
  const char* colourTerm;
  const char* term;
  Decided decided;
  // The default lets the rows that leave this variable unset end after the expected value.
  const char* chosen = nullptr;  // VELQUA_COLOURS
};

// N is deduced from the array, and decide is any function that takes the environment, so one loop
// serves both the colour depth and the yes-or-no table.
template <typename Decided, std::size_t N, typename Decide>
void ExpectEachDecided(const SettingsRow<Decided> (&rows)[N], Decide decide) {
  for (const SettingsRow<Decided>& row : rows) {
    const ColourSettings settings{row.colourTerm, row.term, row.chosen};
    SimulatedEnvironment environment = settings.Environment();
    EXPECT_EQ(decide(environment), row.decided) << settings.Name();
  }
}

TEST(PosixRenderer, ColourDepthFromTheEnvironment) {
  // A known VELQUA_COLOURS value wins, then COLORTERM, then TERM. An unknown or empty choice,
  // "lots" or "", falls through to the others. The choice "16" still gives BoldBright on the Linux
  // console, and "footer" shows that "foot" must not match as a mere prefix.
  const SettingsRow<ColourMode> rows[] = {
      {"truecolor", "xterm-256color", ColourMode::TrueColour},
      {"24bit", "linux", ColourMode::TrueColour},
      {"", "linux", ColourMode::BoldBright},
      {nullptr, "linux-16color", ColourMode::BoldBright},
      {"yes", "xterm", ColourMode::Ansi16},
      {nullptr, nullptr, ColourMode::Ansi16},
      {nullptr, "xterm-256color", ColourMode::Xterm256},
      {nullptr, "tmux-256color", ColourMode::Xterm256},
      {nullptr, "rxvt-unicode-256color", ColourMode::Xterm256},
      {nullptr, "xterm-kitty", ColourMode::TrueColour},
      {nullptr, "foot", ColourMode::TrueColour},
      {nullptr, "alacritty", ColourMode::TrueColour},
      {nullptr, "wezterm", ColourMode::TrueColour},
      {nullptr, "xterm-direct", ColourMode::TrueColour},
      {nullptr, "rxvt-unicode", ColourMode::Ansi16},
      {nullptr, "footer", ColourMode::Ansi16},
      {"truecolor", "xterm-256color", ColourMode::Ansi16, "16"},
      {nullptr, "linux", ColourMode::BoldBright, "16"},
      {"truecolor", "xterm-kitty", ColourMode::Xterm256, "256"},
      {nullptr, "xterm", ColourMode::TrueColour, "truecolor"},
      {nullptr, "xterm", ColourMode::TrueColour, "24bit"},
      {nullptr, "xterm-256color", ColourMode::Xterm256, "lots"},
      {"truecolor", "xterm", ColourMode::TrueColour, ""},
  };
  ExpectEachDecided(rows, ColourModeOf);
}

// The terminal is asked only where nothing settled the colours and TERM
// names the xterm family (xterm drops COLORTERM); the answer counts only
// when it reads the colour back exactly.
TEST(PosixRenderer, DirectColourAskedOfTheTerminal) {
  // An unknown VELQUA_COLOURS leaves the question open, but any COLORTERM in these rows, even
  // "yes", closes it. xterm-direct and xterm-kitty are not asked because their names already
  // decide for direct colour in the table above.
  const SettingsRow<bool> rows[] = {
      {nullptr, "xterm", true},          {nullptr, "xterm-256color", true},
      {nullptr, "xterm-16color", true},  {nullptr, "xterm", true, "lots"},
      {nullptr, "xterm", false, "16"},   {nullptr, "xterm-256color", false, "256"},
      {"truecolor", "xterm", false},     {"yes", "xterm", false},
      {nullptr, "xterm-direct", false},  {nullptr, "xterm-kitty", false},
      {nullptr, "tmux-256color", false}, {nullptr, "screen", false},
      {nullptr, "linux", false},         {nullptr, "dumb", false},
      {nullptr, nullptr, false},
  };
  ExpectEachDecided(rows, AskTerminalForDirectColour);
  struct Answer {
    const char* name;
    std::vector<std::string> replies;
    bool direct;
  };
  // The colour looked for is 170, 85, 0, the VGA brown. It counts with colons or semicolons and
  // with or without the empty colour space field. The refused rows each differ in one point: a
  // palette index, a blue of 1, 138 in place of 38, the background's 48, or an ending other than
  // m.
  const Answer answers[] = {
      {"xterm", {">|XTerm(379)", "1$r0;38:2::170:85:0m"}, true},
      {"semicolons", {"1$r0;38;2;170;85;0m"}, true},
      {"no colour space field", {"1$r38:2:170:85:0m"}, true},
      {"only the version", {">|XTerm(379)"}, false},
      {"nothing", {}, false},
      {"refused", {"0$r"}, false},
      {"the nearest of 256", {"1$r0;38:5:130m"}, false},
      {"another colour", {"1$r0;38:2::170:85:1m"}, false},
      {"part of a longer number", {"1$r0;138:2::170:85:0m"}, false},
      {"the background", {"1$r0;48:2::170:85:0m"}, false},
      {"not an SGR", {"1$r38:2::170:85:0 q"}, false},
  };
  for (const Answer& answer : answers) {
    EXPECT_EQ(RepliesShowDirectColour(answer.replies), answer.direct) << answer.name;
  }
}

// The fixed entries of 256 colours nearest to the VGA palette; none of them
// is one of the 16 a theme may change.
TEST(PosixRenderer, NearestFixedEntryOfEachPcColour) {
  struct Row {
    int pc;
    int xterm;
    std::uint32_t rgb;  // what xterm shows for that entry
  };
  // Entries from 16 up have fixed colours. Brown, AA5500, lands on 16 + 36 * 3 + 6 * 1 + 0 = 130,
  // which is AF5F00. Light grey, AAAAAA, is nearer to the grey ramp's 248, at 8 + 10 * 16 = 168 or
  // A8, than to the cube's AF.
  const Row rows[] = {
      {0, 16, 0x000000},   {1, 19, 0x0000AF},   {2, 34, 0x00AF00},   {3, 37, 0x00AFAF},
      {4, 124, 0xAF0000},  {5, 127, 0xAF00AF},  {6, 130, 0xAF5F00},  {7, 248, 0xA8A8A8},
      {8, 240, 0x585858},  {9, 63, 0x5F5FFF},   {10, 83, 0x5FFF5F},  {11, 87, 0x5FFFFF},
      {12, 203, 0xFF5F5F}, {13, 207, 0xFF5FFF}, {14, 227, 0xFFFF5F}, {15, 231, 0xFFFFFF},
  };
  for (const Row& row : rows) {
    const auto pc = static_cast<std::size_t>(row.pc);
    EXPECT_EQ(kXtermOfPc[pc], row.xterm) << "PC colour " << row.pc;
    const Rgb shown = XtermColour(row.xterm);
    // Packs the three parts into one number, so that a row compares in a single step.
    EXPECT_EQ(static_cast<std::uint32_t>(shown.red << 16 | shown.green << 8 | shown.blue), row.rgb)
        << "PC colour " << row.pc;
  }
  EXPECT_EQ(NearestXtermColour(Rgb{0xAF, 0x5F, 0x00}), 130) << "an exact entry is its own nearest";
  EXPECT_EQ(NearestXtermColour(Rgb{0xEE, 0xEE, 0xEE}), 255) << "the grey ramp's top";
}

TEST(PosixRenderer, SingleCellChangeIsOneShortFrame) {
  TerminalRenderer renderer({});
  CellGrid grid;
  grid[CellIndex(10, 10)] = Cell{'X', 0x1E};
  // Attribute 0x1E is yellow, 14, on blue, 1: ANSI 44 for the background and 93 for the bright
  // foreground. The leading 0 resets whatever colours the terminal had before.
  EXPECT_EQ(renderer.Present(grid, std::nullopt), "\x1b[10;10H\x1b[0;44;93mX");
  EXPECT_EQ(renderer.Present(grid, std::nullopt), "");
  grid[CellIndex(10, 10)] = Cell{'Y', 0x1E};
  grid[CellIndex(10, 12)] = Cell{'Z', 0x1E};
  // After the Y the cursor stands in column 11, so ESC [ C skips that unchanged cell and Z lands
  // in column 12.
  EXPECT_EQ(renderer.Present(grid, std::nullopt), "\x1b[?2026h\x1b[10;10HY\x1b[CZ\x1b[?2026l")
      << "several cells are one synchronized update; the colours stayed set";
}

TEST(PosixRenderer, NoContentByteReachesTheTerminalRaw) {
  for (const bool utf8 : {true, false}) {
    TerminalRenderer renderer({ColourMode::Ansi16, utf8});
    // The grid contains every character code, including 0x1B and the other control codes, which
    // would act as commands if they were sent as they are. They have to come out as glyphs or as
    // plain ASCII.
    const std::string bytes = renderer.Present(EveryCharacterAndAttribute(), std::nullopt);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        EXPECT_EQ(bytes[i + 1], '[') << "ESC not starting a control sequence at " << i;
      } else {
        // Besides ESC, carriage return and backspace are the control bytes allowed, since the
        // renderer may move the cursor with them.
        EXPECT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\b') << "raw byte " << int{byte};
      }
      if (!utf8) {
        EXPECT_LT(byte, 0x80) << "at " << i;
      }
    }
  }
}

using testing::VtermScreen;

// The low four bits are the foreground, and values from 8 up are the bright half: 0x1E gives 14,
// which becomes 8 + 3 = 11.
int ExpectedForeground(std::uint8_t attribute) {
  const int colour = attribute & 15;
  return colour < 8 ? kAnsiOfPc[colour] : 8 + kAnsiOfPc[colour - 8];
}

int ExpectedBackground(std::uint8_t attribute) {
  // Three bits only: the top bit of an attribute means blinking and not a bright background.
  return kAnsiOfPc[(attribute >> 4) & 7];
}

// Every cell the program changed shows it; the others are untouched.
void ExpectShows(const VtermScreen& screen, const CellGrid& grid, const std::string& where,
                 int rows = kScreenRows, int columns = kScreenColumns) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell cell = grid[static_cast<std::size_t>(CellIndex(row, column))];
      const testing::SeenCell seen = screen.At(row, column);
      const std::string at = where + " at " + std::to_string(row) + "," + std::to_string(column);
      // A cell still at its default value counts as never drawn, so the terminal may show older
      // text there and nothing can be compared.
      if (cell == Cell{}) {
        continue;
      }
      // In a helper an ASSERT returns from the helper alone. A bad frame is thus reported at its
      // first wrong cell, and the calling test goes on.
      ASSERT_EQ(seen.character,
                IsBlank(cell.character) ? U' ' : PcCharacterToUnicode(cell.character))
          << at;
      ASSERT_EQ(seen.background, ExpectedBackground(cell.attribute)) << at;
      ASSERT_EQ(seen.foreground, ExpectedForeground(cell.attribute)) << at;
      ASSERT_EQ(seen.blink, (cell.attribute & 0x80) != 0) << at;
    }
  }
}

TEST(PosixRenderer, DrawsEveryCharacterAndColour) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  const CellGrid grid = EveryCharacterAndAttribute();
  screen.Feed(renderer.Present(grid, std::nullopt));
  ExpectShows(screen, grid, "full frame");
}

TEST(PosixRenderer, TrueColourGivesTheVgaPalette) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({ColourMode::TrueColour, true});
  CellGrid grid;
  grid[0] = Cell{'a', 0x06};  // brown on black
  grid[1] = Cell{'b', 0x7E};  // yellow on light grey
  grid[2] = Cell{'c', 0x19};  // light blue on blue
  screen.Feed(renderer.Present(grid, std::nullopt));
  // Dark yellow is the odd one in the VGA palette: its green is halved, which gives the brown
  // AA5500 and not AAAA00.
  EXPECT_EQ(screen.At(1, 1).foregroundRgb, 0xAA5500u);
  EXPECT_EQ(screen.At(1, 1).backgroundRgb, 0x000000u);
  EXPECT_EQ(screen.At(1, 2).foregroundRgb, 0xFFFF55u);
  EXPECT_EQ(screen.At(1, 2).backgroundRgb, 0xAAAAAAu);
  EXPECT_EQ(screen.At(1, 3).foregroundRgb, 0x5555FFu);
  EXPECT_EQ(screen.At(1, 3).backgroundRgb, 0x0000AAu);
}

TEST(PosixRenderer, TwoHundredFiftySixColoursGiveTheNearestFixedEntries) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({ColourMode::Xterm256, true});
  CellGrid grid;
  for (int colour = 0; colour < 16; ++colour) {
    // Each colour stands on its own dark version: 6 gives 0x66 and 14 gives 0x6E. Masking with 7
    // keeps the blink bit clear.
    grid[static_cast<std::size_t>(colour)] =
        Cell{'#', static_cast<std::uint8_t>(colour | (colour & 7) << 4)};
  }
  const std::string bytes = renderer.Present(grid, std::nullopt);
  EXPECT_NE(bytes.find("\x1b[48;5;130;38;5;130m"), std::string::npos) << "brown on brown";
  screen.Feed(bytes);
  for (int colour = 0; colour < 16; ++colour) {
    const auto seen = screen.At(1, colour + 1);
    EXPECT_EQ(seen.foreground, kXtermOfPc[static_cast<std::size_t>(colour)]) << colour;
    EXPECT_EQ(seen.background, kXtermOfPc[static_cast<std::size_t>(colour & 7)]) << colour;
  }
}

TEST(PosixRenderer, BoldGivesBrightColoursOnTheLinuxConsole) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({ColourMode::BoldBright, true});
  // This mode has eight colours, and bold makes the bright ones. So 0x0F and 0x07 both show colour
  // 7 and differ in bold alone, and 0x0C, light red, is bold with ANSI 1.
  CellGrid grid;
  grid[0] = Cell{'a', 0x0F};
  grid[1] = Cell{'b', 0x07};
  grid[2] = Cell{'c', 0x0C};
  screen.Feed(renderer.Present(grid, std::nullopt));
  EXPECT_TRUE(screen.At(1, 1).bold);
  EXPECT_EQ(screen.At(1, 1).foreground, 7);
  EXPECT_FALSE(screen.At(1, 2).bold);
  EXPECT_EQ(screen.At(1, 2).foreground, 7);
  EXPECT_TRUE(screen.At(1, 3).bold);
  EXPECT_EQ(screen.At(1, 3).foreground, 1);
}

TEST(PosixRenderer, UnchangedCellsKeepWhatTheTerminalShowed) {
  VtermScreen screen(25, 80);
  // Text from before the program: the letters of "shell" are in columns 1 to 5, the $ in 6 and
  // "ls" from 8.
  screen.Feed("\x1b[3;1Hshell$ ls");
  TerminalRenderer renderer({});
  CellGrid grid;
  // Only the second l, in column 5, is replaced. The other cells still have their starting value,
  // so the first Present leaves them out and the old text stays.
  grid[CellIndex(3, 5)] = Cell{'X', 0x4F};
  screen.Feed(renderer.Present(grid, std::nullopt));
  EXPECT_EQ(screen.At(3, 1).character, U's');
  EXPECT_EQ(screen.At(3, 4).character, U'l');
  EXPECT_EQ(screen.At(3, 5).character, U'X');
  EXPECT_EQ(screen.At(3, 6).character, U'$');
  EXPECT_EQ(screen.At(3, 8).character, U'l');
}

TEST(PosixRenderer, WrittenCellsAreDrawnEvenUnchanged) {
  VtermScreen screen(25, 80);
  screen.Feed("\x1b[3;1Hshell$ ls");
  TerminalRenderer renderer({});
  CellGrid grid;  // a picture whose row 3 starts with blanks in grey on black
  // The blanks equal the renderer's starting picture, so comparing alone would skip them. The mark
  // forces these three cells out, while column 4 keeps its l.
  renderer.MarkWritten(CellIndex(3, 1), 3);
  screen.Feed(renderer.Present(grid, std::nullopt));
  EXPECT_EQ(screen.At(3, 1).character, U' ');
  EXPECT_EQ(screen.At(3, 1).background, 0);
  EXPECT_EQ(screen.At(3, 3).character, U' ');
  EXPECT_EQ(screen.At(3, 4).character, U'l');  // not written
  // A mark lasts for one Present; the same grid then sends nothing.
  EXPECT_EQ(renderer.Present(grid, std::nullopt), "");
}

TEST(PosixRenderer, RandomChangesAlwaysEndAsTheCells) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  // A fixed seed gives the same frames on each run, so a frame number in a failure message can be
  // reproduced.
  std::mt19937 random(20240611);
  CellGrid grid;
  for (int frame = 0; frame < 300; ++frame) {
    const int changes = 1 + static_cast<int>(random() % 40);
    const int base = static_cast<int>(random() % kScreenCells);
    for (int k = 0; k < changes; ++k) {
      // Mostly near each other, as text and animation change cells.
      const int index = (base + static_cast<int>(random() % 200)) % kScreenCells;
      // Two cells in three keep the common attribute 0x07, and one in four is a space. That gives
      // runs of equal colours and blanks, where shortcuts in the output are most likely to go
      // wrong.
      const auto attribute = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0x07);
      grid[static_cast<std::size_t>(index)] =
          Cell{static_cast<std::uint8_t>(random() % 4 == 0 ? 32 : random()), attribute};
    }
    const DisplayCursor cursor{
        {1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80)},
        random() % 2 == 0};
    // The renderer and the screen live through all 300 frames, so an error in what the renderer
    // believes is shown comes out in a later frame.
    screen.Feed(renderer.Present(grid, cursor));
    ExpectShows(screen, grid, "frame " + std::to_string(frame));
    ASSERT_EQ(screen.CursorVisible(), cursor.visible) << "frame " << frame;
    // A hidden cursor may stand anywhere until something needs it there.
    const bool placed = frame % 5 == 0;
    if (placed) {
      // HandOver returns the bytes that put the cursor in its place for someone else's output.
      // After it the renderer can no longer rely on the cursor position or the colours, which the
      // foreign bytes below then change.
      screen.Feed(renderer.HandOver());
    }
    if (cursor.visible || placed) {
      ASSERT_EQ(screen.CursorRow(), cursor.position.row) << "frame " << frame;
      ASSERT_EQ(screen.CursorColumn(), cursor.position.column) << "frame " << frame;
    }
    if (placed) {
      // Standard output moved the cursor and left its own colours.
      screen.Feed("\x1b[12;40H\x1b[5;31;45m");
    }
  }
}

// A figure stepping along a row over a picture, as the show animates: the
// cursor moved (hidden), then the one cell printed there.
TEST(PosixRenderer, AnimationFramesAreACursorPositionAndACharacter) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  CellGrid grid;
  for (int i = 0; i < kScreenCells; ++i) {
    grid[static_cast<std::size_t>(i)] =
        Cell{static_cast<std::uint8_t>(i % 7 == 0 ? 0xB0 : 32), 0x17};
  }
  // The full first picture is fed but not counted, since the limit concerns the steps that follow.
  screen.Feed(renderer.Present(grid, DisplayCursor{{1, 1}, false}));
  constexpr int kFrames = 120;
  std::size_t bytes = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    // Forty steps of two columns, 1 to 79, on each of the rows 5, 12 and 19. Column 79 is the
    // last, so the cursor one further on stays within the 80 columns.
    const CellPosition at{5 + frame / 40 * 7, 1 + frame % 40 * 2};
    // Counted but not fed to the screen: moving a hidden cursor should send nothing, and any bytes
    // here would count against the limit.
    bytes += renderer.Present(grid, DisplayCursor{at, false}).size();
    // A new colour every fourth frame, as the figures change.
    const auto attribute = static_cast<std::uint8_t>(frame / 4 % 2 == 0 ? 0x1E : 0x1C);
    grid[static_cast<std::size_t>(CellIndex(at.row, at.column))] =
        Cell{static_cast<std::uint8_t>(frame % 2 == 0 ? '<' : '>'), attribute};
    const std::string drawn = renderer.Present(grid, DisplayCursor{{at.row, at.column + 1}, false});
    bytes += drawn.size();
    screen.Feed(drawn);
    ExpectShows(screen, grid, "frame " + std::to_string(frame));
    ASSERT_FALSE(screen.CursorVisible()) << "frame " << frame;
  }
  // An average, so the colour change in every fourth frame is spread over the cheap frames
  // between. For 120 frames it allows 1680 bytes.
  EXPECT_LE(static_cast<double>(bytes) / kFrames, 14.0);
}

// An error report written to standard output between frames starts at the
// program's cursor, in the terminal's default colours, and the frames after
// it still show their own.
TEST(PosixRenderer, OutputBetweenFramesLandsAtTheCursorInDefaultColours) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  CellGrid grid;
  grid[CellIndex(3, 3)] = Cell{'a', 0x4E};
  screen.Feed(renderer.Present(grid, DisplayCursor{{3, 4}, false}));
  screen.Feed(renderer.Present(grid, DisplayCursor{{9, 20}, false}));  // sends nothing
  // The cursor really stands near the cell drawn at 3,3, because the hidden move sent nothing.
  // HandOver has to bring it to 9,20 before the text.
  screen.Feed(renderer.HandOver() + "Err");
  // Columns 20 to 22 are taken by now. A second HandOver that moved back to 9,20 would overwrite
  // them, and the loop below would not find "Error" in columns 20 to 24.
  screen.Feed(renderer.HandOver() + "or");  // the second write goes on after the first
  for (int column = 20; column < 25; ++column) {
    const auto seen = screen.At(9, column);
    EXPECT_EQ(seen.character, U"Error"[column - 20]) << column;
    // The emulated screen reports -1 for the terminal's default colour, which is not the same as
    // black or grey from the palette.
    EXPECT_EQ(seen.foreground, -1) << column;
    EXPECT_EQ(seen.background, -1) << column;
  }
  EXPECT_FALSE(screen.CursorVisible());
  screen.Feed("\x1b[1;5;32m");  // the report's own colours, left set
  grid[CellIndex(3, 5)] = Cell{'b', 0x4E};
  screen.Feed(renderer.Present(grid, DisplayCursor{{3, 6}, false}));
  ExpectShows(screen, grid, "after the report");
  // The frame has to reset the attributes first, or the bold and blink left by the report would
  // carry over to its cells.
  EXPECT_FALSE(screen.At(3, 5).bold);
  // The $ stands for a shell prompt: it must appear at the given place, in default colours and
  // with the cursor visible again.
  screen.Feed(renderer.GiveBackCursor({10, 1}) + "$");
  EXPECT_EQ(screen.At(10, 1).foreground, -1);
  EXPECT_EQ(screen.At(10, 1).background, -1);
  EXPECT_TRUE(screen.CursorVisible());
}

TEST(PosixRenderer, SmallerWindowIsClippedThenRedrawnWhenItGrows) {
  VtermScreen screen(20, 60);
  TerminalRenderer renderer({});
  renderer.SetWindow(20, 60);
  CellGrid grid;
  for (int i = 0; i < kScreenCells; ++i) {
    // Each row has its own letter, from 'A' in row 1 to 'Y' in row 25, so a row drawn in the wrong
    // place would show.
    grid[static_cast<std::size_t>(i)] = Cell{static_cast<std::uint8_t>('A' + i / 80), 0x1F};
  }
  screen.Feed(renderer.Present(grid, DisplayCursor{{25, 80}, false}));
  ExpectShows(screen, grid, "clipped", 20, 60);
  // The cursor at 25,80 lies outside the window and is held at its last row and column.
  EXPECT_EQ(screen.CursorRow(), 20);
  EXPECT_EQ(screen.CursorColumn(), 60);

  screen.Resize(25, 80);
  renderer.SetWindow(25, 80);
  // Invalidate drops the belief about what the terminal shows, and Redraw then sends the last
  // presented grid and cursor again, now for the full window. Without the first step the cells
  // would count as already drawn.
  renderer.Invalidate();
  screen.Feed(renderer.Redraw());
  ExpectShows(screen, grid, "grown");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST(PosixRenderer, RedrawAfterTheTerminalLostThePicture) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  const CellGrid grid = EveryCharacterAndAttribute();
  screen.Feed(renderer.Present(grid, DisplayCursor{{2, 2}, false}));
  // These bytes reach the screen without the renderer knowing, so its record is wrong until
  // Invalidate. The cursor was made visible too, and Redraw has to hide it again.
  screen.Feed("\x1b[?25h\x1b[2J");  // a job stop gave the terminal back; the shell cleared it
  renderer.Invalidate();
  screen.Feed(renderer.Redraw());
  ExpectShows(screen, grid, "redrawn");
  EXPECT_FALSE(screen.CursorVisible());
}

TEST(PosixRenderer, ClearWholeBlanksBeyondTheScreen) {
  VtermScreen screen(30, 100);
  for (int row = 1; row <= 30; ++row) {
    screen.Feed("\x1b[" + std::to_string(row) + "H" + std::string(100, 'x'));
  }
  TerminalRenderer renderer({});
  // The window is larger than the cells on both sides, and the clear has to reach all of it, not
  // just 80 x 25.
  renderer.SetWindow(30, 100);
  screen.Feed(renderer.ClearWhole(0x17));
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 100; ++column) {
      const auto seen = screen.At(row, column);
      // An erased cell may read as 0 or as a space, depending on how it was cleared, so both are
      // accepted.
      ASSERT_TRUE(seen.character == 0 || seen.character == U' ') << row << "," << column;
      ASSERT_EQ(seen.background, 4) << row << "," << column;
    }
  }
  CellGrid blank;
  blank.fill(Cell{32, 0x17});
  // The clear also updates the renderer's own picture, so blanks in the same attribute are no
  // difference.
  EXPECT_EQ(renderer.Present(blank, std::nullopt), "");
}

TEST(PosixRenderer, ClearInGreyOnBlackGivesTheTerminalItsOwnColours) {
  VtermScreen screen(30, 100);
  TerminalRenderer renderer({});
  renderer.SetWindow(30, 100);
  CellGrid grid;
  // Red background everywhere first, so that a cell the clear missed cannot pass for the
  // terminal's default.
  grid.fill(Cell{'x', 0x4E});
  screen.Feed(renderer.Present(grid, std::nullopt));
  screen.Feed(renderer.ClearWhole(0x07));
  // Two corners of the cells, the far corner of the window, and a place to the right of the 80
  // columns.
  for (const auto& [row, column] : {std::pair{1, 1}, {25, 80}, {30, 100}, {12, 90}}) {
    const auto seen = screen.At(row, column);
    EXPECT_TRUE(seen.character == 0 || seen.character == U' ') << row << "," << column;
    // Attribute 0x07 is cleared with the default colours, -1, where palette grey would read as 7
    // and black as 0.
    EXPECT_EQ(seen.foreground, -1) << row << "," << column;
    EXPECT_EQ(seen.background, -1) << row << "," << column;
  }
}

// Where the shell's prompt will come once the program gives the cursor back,
// and what an earlier command left on the rows under the 80 x 25 cells.
TEST(PosixRenderer, CursorGivenBackUnderWhatTheProgramLeft) {
  struct Row {
    const char* name;
    int windowRows;
    bool cleared;  // a key cleared the screen after the picture
    bool report;   // an error report went to the terminal last
    CellPosition expected;
    bool belowErased;  // the earlier command's text under the picture is gone
  };
  // With 25 rows there is no room under the picture, so the text cursor's place is used. A taller
  // window gives row 26 after a picture, but not once the screen was cleared. A report overrides
  // both, and the prompt follows it.
  const Row rows[] = {
      {"picture, 25 rows: the text screen's cursor", 25, false, false, {7, 8}, false},
      {"picture, taller window: the row under it, erased to the end",
       30,
       false,
       false,
       {26, 1},
       true},
      {"cleared, taller window: the text screen's cursor", 30, true, false, {1, 1}, true},
      {"report, 25 rows: under the report", 25, false, true, {11, 1}, false},
      {"report, taller window: under the report", 30, false, true, {11, 1}, false},
  };
  for (const Row& row : rows) {
    VtermScreen screen(row.windowRows, 80);
    for (int below = kScreenRows + 1; below <= row.windowRows; ++below) {
      screen.Feed("\x1b[" + std::to_string(below) + "Hprevious output line " +
                  std::to_string(below));
    }
    TerminalRenderer renderer({});
    renderer.SetWindow(row.windowRows, 80);
    CellGrid grid;
    // The first and the last cell are drawn, so the picture reaches down to row 25.
    grid[CellIndex(1, 1)] = Cell{'>', 0x0F};
    grid[CellIndex(25, 80)] = Cell{'<', 0x0F};
    screen.Feed(renderer.Present(grid, DisplayCursor{{9, 2}, false}));
    CellPosition given{7, 8};
    if (row.cleared) {
      screen.Feed(renderer.ClearWhole(0x07));
      given = CellPosition{1, 1};
    }
    if (row.report) {
      // From the cursor at 9,2 the first line break leads to row 10, which takes the message, and
      // the second to 11,1, the place expected in both report rows.
      screen.Feed(renderer.HandOver() + "\r\nIllegal function call\r\n");
    }
    screen.Feed(renderer.GiveBackCursor(given));
    EXPECT_TRUE(screen.CursorVisible()) << row.name;
    EXPECT_EQ(screen.CursorRow(), row.expected.row) << row.name;
    EXPECT_EQ(screen.CursorColumn(), row.expected.column) << row.name;
    // Rows 26 and on; with a 25-row window the loop has nothing to check.
    for (int below = kScreenRows + 1; below <= row.windowRows; ++below) {
      std::string seen;
      for (int column = 1; column <= 30; ++column) {
        const auto cell = screen.At(below, column);
        seen += cell.character == 0 ? ' ' : static_cast<char>(cell.character);
        // Erased rows must take the default background and not the last colour the picture used.
        EXPECT_EQ(cell.background, -1) << row.name << ": " << below << "," << column;
      }
      std::string left = "previous output line " + std::to_string(below);
      // Pads the expected text with spaces to the 30 columns read, so the comparison also shows
      // that nothing follows it.
      left.resize(seen.size(), ' ');
      EXPECT_EQ(seen, row.belowErased ? std::string(seen.size(), ' ') : left)
          << row.name << ": row " << below;
    }
  }
}

TEST(PosixRenderer, CursorHiddenThenGivenBack) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  CellGrid grid;
  grid[0] = Cell{'a', 0x07};
  screen.Feed(renderer.Present(grid, DisplayCursor{{5, 6}, false}));
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 6);
  screen.Feed(renderer.GiveBackCursor({7, 8}));
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorColumn(), 8);
}

TEST(PosixRenderer, WithoutACursorTheTerminalsOwnGoesBackHome) {
  VtermScreen screen(25, 80);
  TerminalRenderer renderer({});
  // Without a cursor from the program, the terminal's own visible cursor has to return to this
  // place after each frame, so drawing at 20,20 leaves no trace in its position.
  renderer.SetHome(CellPosition{3, 4});
  CellGrid grid;
  grid[CellIndex(20, 20)] = Cell{'z', 0x02};
  screen.Feed(renderer.Present(grid, std::nullopt));
  EXPECT_EQ(screen.At(20, 20).character, U'z');
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 4);
  EXPECT_TRUE(screen.CursorVisible());
}

// A taller or wider window's cursor at start lies outside the 80 x 25
// cells: going back there moves the cursor and writes nothing, the cells
// of the next row least of all.
TEST(PosixRenderer, HomeOutsideTheCellsIsReachedByMovesAlone) {
  struct Case {
    const char* name;
    CellPosition home;
    CellPosition drawn;  // the one cell the second frame changes
  };
  const Case cases[] = {
      {"below the 25 rows", {30, 5}, {25, 1}},
      {"right of the 80 columns", {10, 82}, {10, 78}},
  };
  for (const Case& c : cases) {
    VtermScreen screen(30, 100);
    // What the window shows around the cursor's place, outside the cells.
    screen.Feed("\x1b[" + std::to_string(c.home.row) + ";" + std::to_string(c.home.column - 1) +
                "Hhome");
    TerminalRenderer renderer({});
    renderer.SetWindow(30, 100);
    renderer.SetHome(c.home);
    CellGrid grid;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        // No cell is left at its default, so any cell content that strays outside the 80 x 25 area
        // would show up in the text there.
        grid[static_cast<std::size_t>(CellIndex(row, column))] =
            Cell{static_cast<std::uint8_t>('A' + row), 0x1E};
      }
    }
    screen.Feed(renderer.Present(grid, std::nullopt));
    grid[static_cast<std::size_t>(CellIndex(c.drawn.row, c.drawn.column))] = Cell{'*', 0x1E};
    // In the second case the * in column 78 leaves the cursor at 79, with home three columns
    // further on. Passing over the gap by printing cells again would go wrong: in rows of 80,
    // column 81 of row 10 is already the first cell of row 11.
    const std::string frame = renderer.Present(grid, std::nullopt);
    screen.Feed(frame);
    EXPECT_EQ(screen.At(c.drawn.row, c.drawn.column).character, U'*') << c.name;
    std::string seen;
    for (int column = c.home.column - 1; column < c.home.column + 3; ++column) {
      const char32_t character = screen.At(c.home.row, column).character;
      seen += character == 0 ? ' ' : static_cast<char>(character);
    }
    EXPECT_EQ(seen, "home") << c.name << ": " << frame;
    EXPECT_EQ(screen.CursorRow(), c.home.row) << c.name;
    EXPECT_EQ(screen.CursorColumn(), c.home.column) << c.name;
  }
}

}  // namespace
}  // namespace velqua
