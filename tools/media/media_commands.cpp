// The picture and show commands that make files to look at: scr png, show
// record, show gif.
#include <string>

#include "tools/kit_commands.h"
#include "tools/media/asciicast_file.h"
#include "tools/media/gif_loop.h"
#include "tools/media/picture_input.h"
#include "tools/media/png_file.h"
#include "tools/media/show_gif.h"
#include "tools/media/show_options.h"
#include "tools/media/show_recording.h"
#include "tools/output_file.h"

namespace velqua {

namespace {

constexpr int kLargestScale = 8;
constexpr int kLongestGifSeconds = 60;
constexpr int kGifSeconds = 8;
// 64 bits wide, since even the default of 8 seconds times this, 8,000,000,000, would overflow a
// 32-bit int.
constexpr std::int64_t kSecond = 1'000'000'000;

}  // namespace

int RunScrPng(const CommandArguments& arguments, KitStreams& io) {
  // Checked before the picture is loaded, so a bad scale fails without that work.
  const int scale = NumberOption(arguments, "--scale", 1, kLargestScale, 1);
  const CellGrid cells = LoadPictureForShow(arguments.operands[0], io);
  WriteOutputFile(arguments.operands[1], MakePngFile(ScaleImage(RasterizeTextScreen(cells), scale)));
  return 0;
}

int RunShowRecord(const CommandArguments& arguments, KitStreams& io) {
  const ShowRecording recording = RecordShowOfOptions(arguments, io);
  // An asciicast is text, lines of JSON, hence the request for non-binary output.
  WriteOutputFile(arguments.options.at("-o"), MakeAsciicast({80, 25, "velqua"}, recording.terminal),
                  OutputRequest{.binary = false});
  return 0;
}

int RunShowGif(const CommandArguments& arguments, KitStreams& io) {
  const int scale = NumberOption(arguments, "--scale", 1, kLargestScale, 1);
  const int seconds = NumberOption(arguments, "--seconds", 1, kLongestGifSeconds, kGifSeconds);
  const ShowRecording recording = RecordShowOfOptions(arguments, io);
  // The limit is the end of the show or the time asked for, whichever comes first: a 5-second show
  // under the default of 8 gives 5 seconds.
  const GifLoop loop =
      FindGifLoop(recording, std::min(recording.endNanoseconds, seconds * kSecond));
  // A loop that does not join only earns a warning; the GIF is still written and the command
  // returns 0.
  if (!loop.joins) {
    PrintWarnings(io, {"the screen never comes back as it was within " + std::to_string(seconds) +
                       " s (a dance changes how its cells look): the loop jumps where it "
                       "begins again"});
  }
  WriteOutputFile(arguments.options.at("-o"), MakeShowGif(recording, loop, scale));
  return 0;
}

}  // namespace velqua
