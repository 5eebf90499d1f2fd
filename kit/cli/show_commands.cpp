// The show commands that make files to look at: show record, show gif
// (show render is in show_render_command.cpp, built with video).
#include <string>

#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/files/output_file.h"
#include "kit/media/asciicast_file.h"
#include "kit/media/gif_file.h"
#include "kit/media/show_recording.h"
#include "kit/raster/raster_timeline.h"

namespace velqua {

namespace {

constexpr int kLongestGifSeconds = 60;
constexpr int kGifSeconds = 8;
constexpr std::int64_t kShortestGifDelay = 2;  // hundredths
constexpr std::int64_t kSecond = 1'000'000'000;

// The loop's end: the last moment by `limit` at which the screen is back as
// the picture began, so that the loop joins without a jump; the limit when
// it never is.
std::int64_t LoopEnd(const ShowRecording& recording, std::int64_t limit) {
  // Compared as drawn: a blank the dance leaves may differ in its unseen
  // foreground colour.
  const IndexedImage start = RasterizeTextScreen(FrameAt(recording.frames, 0).cells);
  for (auto frame = recording.frames.rbegin(); frame != recording.frames.rend(); ++frame) {
    if (frame->timeNanoseconds <= limit && frame->timeNanoseconds > limit / 2 &&
        RasterizeTextScreen(frame->cells) == start) {
      return frame->timeNanoseconds;
    }
  }
  return limit;
}

std::int64_t Hundredths(std::int64_t nanoseconds) {
  return (nanoseconds + kSecond / 200) / (kSecond / 100);
}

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
  const std::int64_t end =
      LoopEnd(recording, std::min(recording.endNanoseconds, seconds * kSecond));
  RasterTimeline timeline(recording.frames);
  std::vector<GifFrame> frames;
  std::vector<std::int64_t> starts;
  while (auto picture = timeline.Next(end)) {
    // Delays count from the start, so that their rounding never adds up.
    // Browsers stretch delays under 2/100 s, so a picture that follows its
    // predecessor that closely takes its place.
    if (!starts.empty() &&
        Hundredths(picture->timeNanoseconds) - Hundredths(starts.back()) < kShortestGifDelay) {
      frames.back().image = ScaleImage(picture->image, scale);
      continue;
    }
    frames.push_back({ScaleImage(picture->image, scale), 0});
    starts.push_back(picture->timeNanoseconds);
  }
  for (std::size_t i = 0; i < frames.size(); i++) {
    const std::int64_t next = i + 1 < frames.size() ? starts[i + 1] : end;
    frames[i].delayHundredths = static_cast<int>(Hundredths(next) - Hundredths(starts[i]));
  }
  WriteOutputFile(arguments.options.at("-o"), MakeGifFile(frames));
  return 0;
}

}  // namespace velqua
