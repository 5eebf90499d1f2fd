// A recorded show as a video file with its sound: the screen's pictures
// from the raster renderer, each from the millisecond the screen changed
// (variable frame rate), and the soundtrack from the tone renderer. The
// only module that uses the FFmpeg libraries.
#pragma once

#include "console/byte_string.h"
#include "kit/media/show_recording.h"

namespace velqua {

enum class VideoContainer {
  WebM,  // VP9 and Opus
  Mp4,   // H.264 and AAC
};

// Throws KitFailure when an encoder is missing or fails.
ByteString MakeShowVideo(const ShowRecording& recording, VideoContainer container, int scale);

}  // namespace velqua
