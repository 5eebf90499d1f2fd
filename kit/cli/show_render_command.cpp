// show render: the show as a video with its tune. Built with the kit's
// video (FFmpeg).
#include <string>

#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/files/output_file.h"
#include "kit/kit_error.h"
#include "kit/media/video_file.h"

namespace velqua {

namespace {

constexpr int kLargestVideoScale = 4;

VideoContainer ContainerOf(const std::string& path) {
  if (path.ends_with(".webm")) {
    return VideoContainer::WebM;
  }
  if (path.ends_with(".mp4")) {
    return VideoContainer::Mp4;
  }
  throw UsageError("show render: " + path + ": the name must end in .webm or .mp4");
}

}  // namespace

int RunShowRender(const CommandArguments& arguments, KitStreams& io) {
  const std::string& out = arguments.options.at("-o");
  const VideoContainer container = ContainerOf(out);
  const int scale = NumberOption(arguments, "--scale", 1, kLargestVideoScale, 1);
  WriteOutputFile(out, MakeShowVideo(RecordShowOfOptions(arguments, io), container, scale));
  return 0;
}

}  // namespace velqua
