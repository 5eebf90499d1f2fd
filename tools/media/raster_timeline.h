// The show's screen as pictures through time: a new picture wherever the
// rasterised screen changes, from the display's own frames and the
// adapter's blink.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/media/show_recording.h"
#include "tools/media/text_raster.h"

namespace velqua {

struct TimedImage {
  std::int64_t timeNanoseconds = 0;
  IndexedImage image;
};

class RasterTimeline {
 public:
  explicit RasterTimeline(const ShowRecording& recording) : recording_(recording) {}

  // The first call gives the screen at time 0; each further one the next
  // picture that differs from the one before, up to (not including) the
  // end time; then nothing.
  std::optional<TimedImage> Next(std::int64_t endNanoseconds);

 private:
  IndexedImage PictureAt(std::int64_t nanoseconds) const;
  std::int64_t NextFrameTimeAfter(std::int64_t nanoseconds) const;

  const ShowRecording& recording_;
  std::optional<std::int64_t> time_;
  IndexedImage last_;
};

}  // namespace velqua
