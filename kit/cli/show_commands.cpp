// The show commands that make files to look at: show record, show gif
// (show render is in show_render_command.cpp, built with video).
#include <algorithm>
#include <string>

#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/files/output_file.h"
#include "kit/media/asciicast_file.h"
#include "kit/media/gif_loop.h"
#include "kit/media/show_gif.h"
#include "kit/media/show_recording.h"

namespace velqua {

namespace {

constexpr int kLongestGifSeconds = 60;
constexpr int kGifSeconds = 8;
constexpr std::int64_t kSecond = 1'000'000'000;

}  // namespace

int RunShowRecord(const CommandArguments& arguments, KitStreams& io) {
  const ShowRecording recording = RecordShowOfOptions(arguments, io);
  WriteOutputFile(arguments.options.at("-o"), MakeAsciicast({80, 25, "velqua"}, recording.terminal),
                  OutputRequest{.binary = false});
  return 0;
}

int RunShowGif(const CommandArguments& arguments, KitStreams& io) {
  const int scale = NumberOption(arguments, "--scale", 1, kLargestPictureScale, 1);
  const int seconds = NumberOption(arguments, "--seconds", 1, kLongestGifSeconds, kGifSeconds);
  const ShowRecording recording = RecordShowOfOptions(arguments, io);
  const std::int64_t limit = std::min(recording.endNanoseconds, seconds * kSecond);
  const GifLoop loop = FindGifLoop(recording, limit);
  if (!loop.joins) {
    const std::string within = limit < seconds * kSecond
                                   ? "in the whole show"
                                   : "within " + std::to_string(seconds) + " s";
    PrintWarnings(io, {"the screen never comes back as it was " + within +
                       " (a dance changes how its cells look): the loop jumps where it "
                       "begins again"});
  }
  WriteOutputFile(arguments.options.at("-o"), MakeShowGif(recording, loop, scale));
  return 0;
}

}  // namespace velqua
