#include "kit/media/show_gif.h"

#include <algorithm>
#include <optional>

#include "kit/media/gif_file.h"
#include "kit/raster/raster_timeline.h"

namespace velqua {

namespace {

constexpr std::int64_t kShortestGifDelay = 2;  // hundredths
constexpr std::int64_t kSecond = 1'000'000'000;

std::int64_t Hundredths(std::int64_t nanoseconds) {
  return (nanoseconds + kSecond / 200) / (kSecond / 100);
}

}  // namespace

ByteString MakeShowGif(const ShowRecording& recording, const GifLoop& loop, int scale) {
  GifWriter writer(kScreenWidthPixels * scale, kScreenHeightPixels * scale);
  RasterTimeline timeline(recording.frames);
  // A picture is written once the next one tells how long it stands.
  std::optional<TimedImage> pending;
  auto write = [&](std::int64_t until) {
    const std::int64_t delay =
        Hundredths(until - loop.start) - Hundredths(pending->timeNanoseconds - loop.start);
    writer.Add(ScaleImage(pending->image, scale), static_cast<int>(delay));
  };
  while (auto picture = timeline.Next(loop.end)) {
    // What stands at the loop's start begins it.
    picture->timeNanoseconds = std::max(picture->timeNanoseconds, loop.start);
    if (loop.blinkHeldFrom && picture->timeNanoseconds >= *loop.blinkHeldFrom) {
      const SimulatedDisplay::Frame& frame = FrameAt(recording.frames, picture->timeNanoseconds);
      picture->image = RasterizeTextScreen(frame.cells, loop.heldPhase, frame.cursor);
      if (pending && picture->image == pending->image) {
        continue;
      }
    }
    // Browsers stretch delays under 2/100 s, so a picture that follows its
    // predecessor that closely takes its place.
    if (pending && Hundredths(picture->timeNanoseconds - loop.start) -
                           Hundredths(pending->timeNanoseconds - loop.start) <
                       kShortestGifDelay) {
      pending->image = std::move(picture->image);
      continue;
    }
    if (pending) {
      write(picture->timeNanoseconds);
    }
    pending = std::move(picture);
  }
  if (pending) {
    write(loop.end);
  }
  return writer.Finish();
}

}  // namespace velqua
