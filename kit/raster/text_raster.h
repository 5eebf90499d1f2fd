// The 80 x 25 colour text screen as the VGA shows it, in pixels: 9 x 16
// cells from the PC font, the ninth column, blink and the cursor. Pixels
// are palette indices 0-15 of the VGA text palette, so that every output
// (PNG, GIF, video) gets the exact colours from one table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/byte_string.h"
#include "platform/cells.h"
#include "platform/display.h"

namespace velqua {

inline constexpr int kCellWidthPixels = 9;
inline constexpr int kCellHeightPixels = 16;
inline constexpr int kScreenWidthPixels = kScreenColumns * kCellWidthPixels;  // 720
inline constexpr int kScreenHeightPixels = kScreenRows * kCellHeightPixels;   // 400

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, palette indices
  std::uint8_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  friend bool operator==(const IndexedImage&, const IndexedImage&) = default;
};

// What the adapter's blink counter shows at one moment.
struct BlinkPhase {
  bool charactersShown = true;  // blinking characters are on
  bool cursorShown = true;      // the cursor's own, faster blink is on
  friend bool operator==(const BlinkPhase&, const BlinkPhase&) = default;
};

// The phase at a time since the show started. The counter steps with each
// vertical retrace of the 70 Hz text mode: characters blink every 16
// retraces, the cursor every 8, both on at time 0.
BlinkPhase BlinkPhaseAt(std::int64_t nanoseconds);

// The nanosecond at which the phase after the one at `nanoseconds` begins.
std::int64_t NextBlinkChange(std::int64_t nanoseconds);

// 720 x 400 pixels. A cursor is drawn only when given and visible.
IndexedImage RasterizeTextScreen(const CellGrid& cells, BlinkPhase phase = {},
                                 const std::optional<DisplayCursor>& cursor = std::nullopt);

// Each pixel as a square of scale x scale, scale >= 1.
IndexedImage ScaleImage(const IndexedImage& image, int scale);

// Three bytes a pixel, red first.
std::vector<std::uint8_t> ToRgb(const IndexedImage& image);

// The 16 colours the pixels index, three bytes each, red first: the colour
// table of an indexed image file.
ByteString PaletteTable();

}  // namespace velqua
