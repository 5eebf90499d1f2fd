// Animated GIF files of text screen rasters, looping for ever, in the VGA
// text palette. Each frame after the first holds only the rectangle that
// changed, drawn over the frame before it.
#pragma once

#include <vector>

#include "console/byte_string.h"
#include "kit/raster/text_raster.h"

namespace velqua {

struct GifFrame {
  IndexedImage image;       // all of one size
  int delayHundredths = 0;  // how long it stays, in 1/100 s as GIF counts
};

ByteString MakeGifFile(const std::vector<GifFrame>& frames);

// The variable-length codes of GIF's LZW for 4-bit pixels, packed as the
// format stores them (least significant bit first), without the sub-block
// framing.
ByteString GifLzwCodes(const std::vector<std::uint8_t>& pixels);

}  // namespace velqua
