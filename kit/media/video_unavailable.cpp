// The kit built without the FFmpeg libraries.
#include "kit/kit_error.h"
#include "kit/media/video_file.h"

namespace velqua {

bool VideoSupported() {
  return false;
}

ByteString MakeShowVideo(const ShowRecording&, VideoContainer, int) {
  throw KitFailure(
      "this velqua-kit was built without video support; install libavformat-dev "
      "libavcodec-dev libavutil-dev and build it again");
}

}  // namespace velqua
