// Rasters in the planar YUV 4:2:0 that video encoders take, straight from
// the palette: each of the 16 colours has its exact BT.601 studio-range
// value, and each chroma sample is the mean of its 2 x 2 pixels.
#pragma once

#include <array>
#include <cstdint>

#include "kit/raster/text_raster.h"

namespace velqua {

struct YuvColour {
  std::uint8_t y, cb, cr;
  friend bool operator==(const YuvColour&, const YuvColour&) = default;
};

// The palette colour in BT.601 studio range (Y 16-235, Cb and Cr 16-240).
YuvColour YuvOfPaletteColour(std::uint8_t index);

// Writes the image (even width and height) into the three planes, each
// with its own bytes per row.
void WriteYuv420(const IndexedImage& image, const std::array<std::uint8_t*, 3>& planes,
                 const std::array<int, 3>& bytesPerRow);

}  // namespace velqua
