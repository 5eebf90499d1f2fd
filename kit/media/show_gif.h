// A recorded show's loop as an animated GIF: the pictures of the raster
// timeline, written as they come.
#pragma once

#include "console/byte_string.h"
#include "kit/media/gif_loop.h"
#include "kit/media/show_recording.h"

namespace velqua {

// Each pixel as scale x scale. Delays count from the loop's start, so that
// their rounding to hundredths never adds up.
ByteString MakeShowGif(const ShowRecording& recording, const GifLoop& loop, int scale);

}  // namespace velqua
