/*
 * Converts a palette-indexed raster to planar 4:2:0 by table lookup: the 16 colours are converted
 * once per image, and the pixels then only read that table. Luma is written at full size in a
 * first pass, chroma in a second pass over 2 x 2 blocks.
 */
#include "kit/media/yuv_picture.h"

#include <cmath>

#include "platform/vga_palette.h"

namespace velqua {

YuvColour YuvOfPaletteColour(std::uint8_t index) {
  const Rgb& rgb = kVgaPalette[index & 0x0Fu];
  const double r = rgb.red, g = rgb.green, b = rgb.blue;
  auto byte = [](double value) { return static_cast<std::uint8_t>(std::lround(value)); };
  // The luma weights add up to 219, so white gives 16 + 219 = 235. The weights of each chroma line
  // add up to 0, so greys stay at 128.
  return {byte(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0),
          byte(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0),
          byte(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0)};
}

void WriteYuv420(const IndexedImage& image, const std::array<std::uint8_t*, 3>& planes,
                 const std::array<int, 3>& bytesPerRow) {
  std::array<YuvColour, 16> colours{};
  for (std::uint8_t i = 0; i < 16; i++) {
    colours[i] = YuvOfPaletteColour(i);
  }
  for (int y = 0; y < image.height; y++) {
    std::uint8_t* luma = planes[0] + static_cast<std::ptrdiff_t>(y) * bytesPerRow[0];
    for (int x = 0; x < image.width; x++) {
      luma[x] = colours[image.At(x, y) & 0x0Fu].y;
    }
  }
  for (int y = 0; y + 1 < image.height; y += 2) {
    std::uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * bytesPerRow[1];
    std::uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * bytesPerRow[2];
    for (int x = 0; x + 1 < image.width; x += 2) {
      const YuvColour& a = colours[image.At(x, y) & 0x0Fu];
      const YuvColour& b = colours[image.At(x + 1, y) & 0x0Fu];
      const YuvColour& c = colours[image.At(x, y + 1) & 0x0Fu];
      const YuvColour& d = colours[image.At(x + 1, y + 1) & 0x0Fu];
      // Adding 2 before the division rounds to the nearest value: a sum of 511 gives 128, not 127.
      // The sum is an int, so four bytes can't overflow it.
      cb[x / 2] = static_cast<std::uint8_t>((a.cb + b.cb + c.cb + d.cb + 2) / 4);
      cr[x / 2] = static_cast<std::uint8_t>((a.cr + b.cr + c.cr + d.cr + 2) / 4);
    }
  }
}

}  // namespace velqua
