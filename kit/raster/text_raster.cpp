/*
 * Draws text cells into an image of palette indices and works out when blinking changes it. Times
 * are turned into whole retraces, and the parity of a retrace count divided by the blink period
 * says whether characters and cursor are on. RasterizeTextScreen takes that phase, finds the
 * cursor's cell and has DrawCell paint the cells one by one. Colours enter last, when ToRgb or
 * PaletteTable looks them up in the palette.
 */
#include "kit/raster/text_raster.h"

#include "kit/raster/pc_font.h"
#include "platform/vga_palette.h"

namespace velqua {

namespace {

// The 720 x 400 text mode's vertical refresh: 25.175 MHz / (800 x 449).
constexpr std::int64_t kRetraceNumerator = 800 * 449;  // pixel clocks a frame
constexpr std::int64_t kPixelClockHz = 25'175'000;
constexpr std::int64_t kRetracesPerCursorBlink = 8;

// The line-drawing codes whose eighth pixel continues into the ninth column,
// so that horizontal lines join from cell to cell.
constexpr std::uint8_t kLineDrawingFirst = 0xC0;
constexpr std::uint8_t kLineDrawingLast = 0xDF;

// The cursor's scan lines in a 16-line cell, as the BIOS sets them.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

// The eight pixels of one glyph row, then the ninth.
std::uint16_t RowBits(std::uint8_t character, int line) {
  const std::uint16_t bits = kPcFont[character][static_cast<std::size_t>(line)];
  const bool extend = character >= kLineDrawingFirst && character <= kLineDrawingLast;
  const unsigned wide = bits;
  // The shift makes room for the ninth pixel at bit 0. A font row 0Fh becomes 1Fh for a
  // line-drawing code, its last pixel repeated, and 1Eh for a letter.
  return static_cast<std::uint16_t>(wide << 1u | (extend ? wide & 1u : 0u));
}

void DrawCell(IndexedImage& image, int index, const Cell& cell, BlinkPhase phase, bool cursorHere) {
  const auto foreground = static_cast<std::uint8_t>(cell.attribute & 0x0F);
  // Attribute 9Fh, for example, gives foreground 15 and background 1, with the blink bit set; bit
  // 7 is masked out of the background.
  const auto background = static_cast<std::uint8_t>((cell.attribute >> 4) & 0x07);
  const bool hidden = (cell.attribute & 0x80) != 0 && !phase.charactersShown;
  // Cell 81 is row 1, column 1, so its top left pixel is at x 9, y 16.
  const int left = index % kScreenColumns * kCellWidthPixels;
  const int top = index / kScreenColumns * kCellHeightPixels;
  for (int line = 0; line < kCellHeightPixels; line++) {
    std::uint16_t bits = hidden ? 0 : RowBits(cell.character, line);
    // Coming after the blink test, this draws the cursor in the foreground colour even over a
    // character that is blinked off.
    if (cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine) {
      bits = 0x1FF;
    }
    std::uint8_t* row = image.pixels.data() +
                        static_cast<std::size_t>(top + line) * kScreenWidthPixels +
                        static_cast<std::size_t>(left);
    for (int x = 0; x < kCellWidthPixels; x++) {
      // Bit 8 is the leftmost pixel, bit 0 the ninth.
      row[x] = ((bits >> (kCellWidthPixels - 1 - x)) & 1) != 0 ? foreground : background;
    }
  }
}

}  // namespace

std::int64_t RetracesBy(std::int64_t nanoseconds) {
  // Whole retraces completed by then, rounded down: one second gives 70.
  return nanoseconds * kPixelClockHz / (kRetraceNumerator * 1'000'000'000);
}

std::int64_t RetraceStart(std::int64_t retrace) {
  const std::int64_t scaled = retrace * kRetraceNumerator * 1'000'000'000;
  // Rounded up, so that RetracesBy of the result gives `retrace` again. Rounded down, the time
  // could still belong to the retrace before, and a search for the next change would find the same
  // moment again. Retrace 8 starts at 114,144,986 ns.
  return (scaled + kPixelClockHz - 1) / kPixelClockHz;
}

BlinkPhase BlinkPhaseAt(std::int64_t nanoseconds) {
  const std::int64_t retraces = RetracesBy(nanoseconds);
  // An even quotient means on. At retrace 20 the cursor is on (20 / 8 = 2) and blinking characters
  // are off (20 / 16 = 1).
  return {retraces / kRetracesPerCharacterBlink % 2 == 0,
          retraces / kRetracesPerCursorBlink % 2 == 0};
}

std::int64_t NextBlinkChange(std::int64_t nanoseconds) {
  const std::int64_t retraces = RetracesBy(nanoseconds);
  // Stepping by the cursor's period is enough, since a character change at a multiple of 16 is
  // also a multiple of 8. From retrace 20 the next change is at 24.
  return RetraceStart((retraces / kRetracesPerCursorBlink + 1) * kRetracesPerCursorBlink);
}

IndexedImage RasterizeTextScreen(const CellGrid& cells, BlinkPhase phase,
                                 const std::optional<DisplayCursor>& cursor) {
  IndexedImage image{kScreenWidthPixels, kScreenHeightPixels,
                     std::vector<std::uint8_t>(kScreenWidthPixels * kScreenHeightPixels)};
  // No cell has index -1, so without a cursor to show the comparison below fails for all of them.
  int cursorIndex = -1;
  if (cursor && cursor->visible && phase.cursorShown) {
    cursorIndex = CellIndex(cursor->position.row, cursor->position.column);
  }
  for (int i = 0; i < kScreenCells; i++) {
    DrawCell(image, i, cells[static_cast<std::size_t>(i)], phase, i == cursorIndex);
  }
  return image;
}

IndexedImage ScaleImage(const IndexedImage& image, int scale) {
  if (scale == 1) {
    return image;
  }
  IndexedImage scaled{image.width * scale, image.height * scale, {}};
  scaled.pixels.reserve(static_cast<std::size_t>(scaled.width) *
                        static_cast<std::size_t>(scaled.height));
  for (int y = 0; y < scaled.height; y++) {
    for (int x = 0; x < scaled.width; x++) {
      // The integer division repeats source pixels: at scale 3, columns 0 to 2 read column 0 and
      // columns 3 to 5 read column 1.
      scaled.pixels.push_back(image.At(x / scale, y / scale));
    }
  }
  return scaled;
}

std::vector<std::uint8_t> ToRgb(const IndexedImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (const std::uint8_t index : image.pixels) {
    // The mask keeps the index within the 16 palette entries.
    const Rgb& colour = kVgaPalette[index & 0x0Fu];
    rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
  }
  return rgb;
}

ByteString PaletteTable() {
  ByteString table;
  for (const Rgb& colour : kVgaPalette) {
    table += static_cast<char>(colour.red);
    table += static_cast<char>(colour.green);
    table += static_cast<char>(colour.blue);
  }
  return table;
}

}  // namespace velqua
