// PNG files of a text screen raster: 8-bit palette images whose palette is
// the VGA text palette, so that the colours are exact in any viewer.
#pragma once

#include "console/byte_string.h"
#include "kit/raster/text_raster.h"

namespace velqua {

ByteString MakePngFile(const IndexedImage& image);

}  // namespace velqua
