// The text screen in pixels: the ninth column, the palette, the blink and
// the cursor.
#include "kit/raster/text_raster.h"

#include <gtest/gtest.h>

#include "kit/raster/pc_font.h"
#include "platform/vga_palette.h"

namespace velqua {
namespace {

// In nanoseconds, the unit that BlinkPhaseAt and NextBlinkChange work in.
constexpr std::int64_t kMillisecond = 1'000'000;

// Row and column count from 1. The rest of the grid stays zero, black on black, so it adds no lit
// pixels.
CellGrid OneCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  CellGrid cells{};
  cells[static_cast<std::size_t>(CellIndex(row, column))] = {character, attribute};
  return cells;
}

// The palette indices of one 9 x 16 cell, row by row.
std::vector<std::uint8_t> CellPixels(const IndexedImage& image, int row, int column) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kCellHeightPixels; y++) {
    for (int x = 0; x < kCellWidthPixels; x++) {
      pixels.push_back(
          image.At((column - 1) * kCellWidthPixels + x, (row - 1) * kCellHeightPixels + y));
    }
  }
  return pixels;
}

TEST(TextRaster, TheScreenIs720By400) {
  const IndexedImage image = RasterizeTextScreen(CellGrid{});
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(image.pixels.size(), 720u * 400u);
  for (const std::uint8_t pixel : image.pixels) {
    ASSERT_EQ(pixel, 0) << "a blank grey-on-black screen is black";
  }
}

// Codes C0h to DFh get the eighth pixel again in the ninth column, so that lines join across
// cells; BFh and E0h are the neighbours just outside that range.
TEST(TextRaster, TheNinthColumnRepeatsTheEighthOnlyForLineDrawing) {
  struct Case {
    std::uint8_t character;
    bool ninthLit;
  };
  const Case cases[] = {{0xDB, true},  {0xC4, true},  {0xCD, true},  {0xC0, true}, {0xDF, true},
                        {0xB0, false}, {0xBF, false}, {0xE0, false}, {'A', false}, {0xFE, false}};
  for (const Case& c : cases) {
    const IndexedImage image = RasterizeTextScreen(OneCell(3, 4, c.character, 0x0F));
    // Column 4 starts at pixel 3 * 9 = 27, so its ninth pixel is at 35.
    const int ninth = 3 * kCellWidthPixels + 8;
    bool anyLit = false;
    for (int line = 0; line < kCellHeightPixels; line++) {
      const int y = 2 * kCellHeightPixels + line;
      // Bit 0 of a glyph row is its rightmost pixel, the eighth.
      const bool eighth = (kPcFont[c.character][static_cast<std::size_t>(line)] & 1) != 0;
      const bool lit = image.At(ninth, y) == 15;
      anyLit |= lit;
      EXPECT_EQ(lit, c.ninthLit && eighth) << "code " << int{c.character} << " line " << line;
    }
    // The check by line would also hold for a glyph whose eighth column is empty; this one makes
    // sure that the characters expected to repeat really light the ninth.
    EXPECT_EQ(anyLit, c.ninthLit) << "code " << int{c.character};
  }
}

TEST(TextRaster, KnownCellsComeOutInThePaletteColours) {
  struct Case {
    std::uint8_t character;
    std::uint8_t attribute;
    Rgb foreground;  // at the glyph's pixels
    Rgb background;  // at the others
  };
  const Case cases[] = {
      {0xDB, 0x1E, {0xFF, 0xFF, 0x55}, {0x00, 0x00, 0xAA}},  // yellow on blue
      {'A', 0x4F, {0xFF, 0xFF, 0xFF}, {0xAA, 0x00, 0x00}},   // white on red
      {'Q', 0x06, {0xAA, 0x55, 0x00}, {0x00, 0x00, 0x00}},   // brown, the half green
      {0xB1, 0x79, {0x55, 0x55, 0xFF}, {0xAA, 0xAA, 0xAA}},  // bright blue on grey
      {'*', 0x38, {0x55, 0x55, 0x55}, {0x00, 0xAA, 0xAA}},   // dark grey on cyan
  };
  for (const Case& c : cases) {
    // Row 25, column 80 is the last cell, so a slip in the size of a row or cell would show up
    // here.
    const IndexedImage image = RasterizeTextScreen(OneCell(25, 80, c.character, c.attribute));
    const std::vector<std::uint8_t> rgb = ToRgb(image);
    for (int line = 0; line < kCellHeightPixels; line++) {
      for (int x = 0; x < 8; x++) {
        const bool lit = (kPcFont[c.character][static_cast<std::size_t>(line)] >> (7 - x) & 1) != 0;
        // Three bytes a pixel, 720 pixels a line: the cell's left edge is at pixel 79 * 9 = 711
        // and its top line at 24 * 16 = 384. Only eight pixels are compared, as the ninth has a
        // rule of its own.
        const std::size_t at = (static_cast<std::size_t>(24 * kCellHeightPixels + line) * 720 +
                                79 * 9 + static_cast<std::size_t>(x)) *
                               3;
        const Rgb seen{rgb[at], rgb[at + 1], rgb[at + 2]};
        ASSERT_EQ(seen, lit ? c.foreground : c.background)
            << "code " << int{c.character} << " attribute " << int{c.attribute} << " line " << line
            << " pixel " << x;
      }
    }
  }
}

TEST(TextRaster, BlinkingCharactersVanishIntoTheirBackgroundInTheOffPhase) {
  // 9Ch is the blink bit 80h, background 1 and foreground 12. The full block lights the ninth
  // column too, so the cell is a single colour: 12 while shown and 1 while hidden. Without the
  // blink bit, 1Ch has to ignore the phase.
  const CellGrid cells = OneCell(10, 10, 0xDB, 0x9C);  // blinking bright red on blue
  const auto on = CellPixels(RasterizeTextScreen(cells, {true, true}), 10, 10);
  const auto off = CellPixels(RasterizeTextScreen(cells, {false, true}), 10, 10);
  EXPECT_EQ(on, std::vector<std::uint8_t>(9 * 16, 12));
  EXPECT_EQ(off, std::vector<std::uint8_t>(9 * 16, 1));
  const CellGrid steady = OneCell(10, 10, 0xDB, 0x1C);
  EXPECT_EQ(CellPixels(RasterizeTextScreen(steady, {false, true}), 10, 10), on);
}

TEST(TextRaster, BlinkPhasesFollowTheRetraceCount) {
  // 25.175 MHz / (800 x 449) = 70.086 Hz: 8 retraces take 114.1 ms.
  struct Case {
    std::int64_t milliseconds;
    BlinkPhase phase;
  };
  // The first flag is for blinking characters, the second for the cursor. The cursor changes every
  // 8 retraces and the characters every 16, so the four phases repeat after 32. At 10,000 ms, 87
  // changes have passed; 87 mod 4 is 3, and both are off.
  const Case cases[] = {{0, {true, true}},     {114, {true, true}},     {115, {true, false}},
                        {228, {true, false}},  {229, {false, true}},    {342, {false, true}},
                        {343, {false, false}}, {456, {false, false}},   {457, {true, true}},
                        {1000, {true, true}},  {10'000, {false, false}}};
  for (const Case& c : cases) {
    EXPECT_EQ(BlinkPhaseAt(c.milliseconds * kMillisecond), c.phase) << c.milliseconds << " ms";
  }
  EXPECT_EQ(NextBlinkChange(0), 114'144'986);
  // Changes are counted from time zero and rounded up to a whole nanosecond: 114,144,985.1 becomes
  // ...986 and 228,289,970.2 becomes ...971. Adding the rounded first interval twice would give
  // ...972 and drift.
  EXPECT_EQ(NextBlinkChange(NextBlinkChange(0)), 228'289'971);
}

TEST(TextRaster, AVisibleCursorIsTwoLinesInTheCellsForeground) {
  const CellGrid cells = OneCell(5, 6, ' ', 0x1A);
  const DisplayCursor cursor{{5, 6}, true};
  const auto shown = CellPixels(RasterizeTextScreen(cells, {true, true}, cursor), 5, 6);
  for (int line = 0; line < kCellHeightPixels; line++) {
    for (int x = 0; x < kCellWidthPixels; x++) {
      const bool inCursor = line == 13 || line == 14;
      EXPECT_EQ(shown[static_cast<std::size_t>(line * 9 + x)], inCursor ? 10 : 1)
          << line << "," << x;
    }
  }
  // The same cell without a cursor; both ways of hiding it, the blink phase and the cursor's own
  // flag, must give exactly this.
  const auto blank = CellPixels(RasterizeTextScreen(cells), 5, 6);
  EXPECT_EQ(CellPixels(RasterizeTextScreen(cells, {true, false}, cursor), 5, 6), blank);
  EXPECT_EQ(
      CellPixels(RasterizeTextScreen(cells, {true, true}, DisplayCursor{{5, 6}, false}), 5, 6),
      blank);
}

TEST(TextRaster, ScalingMakesEachPixelASquare) {
  const IndexedImage image = RasterizeTextScreen(OneCell(1, 1, 0xDB, 0x0E));
  const IndexedImage scaled = ScaleImage(image, 3);
  ASSERT_EQ(scaled.width, 2160);
  ASSERT_EQ(scaled.height, 1200);
  // The first cell is 27 x 48 pixels after scaling, so 30 x 60 covers it and crosses its right and
  // lower edges.
  for (int y = 0; y < 60; y++) {
    for (int x = 0; x < 30; x++) {
      ASSERT_EQ(scaled.At(x, y), image.At(x / 3, y / 3)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace velqua
