// The show's screen as pictures through time: a new picture wherever the
// rasterised screen changes, from the display's own frames and the
// adapter's blink.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kit/raster/text_raster.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {

// The display's cells and cursor at a time: those of the last frame shown
// by then (a blank screen before the first). The frames are in time order.
const SimulatedDisplay::Frame& FrameAt(std::span<const SimulatedDisplay::Frame> frames,
                                       std::int64_t nanoseconds);

struct TimedImage {
  std::int64_t timeNanoseconds = 0;
  IndexedImage image;
};

class RasterTimeline {
 public:
  // The frames, in time order, outlive the timeline.
  explicit RasterTimeline(std::span<const SimulatedDisplay::Frame> frames) : frames_(frames) {}

  // The first call gives the screen at time 0; each further one the next
  // picture that differs from the one before, up to (not including) the
  // end time; then nothing.
  std::optional<TimedImage> Next(std::int64_t endNanoseconds);

 private:
  IndexedImage PictureAt(std::int64_t nanoseconds) const;
  std::int64_t NextFrameTimeAfter(std::int64_t nanoseconds) const;

  std::span<const SimulatedDisplay::Frame> frames_;
  std::optional<std::int64_t> time_;
  IndexedImage last_;
};

}  // namespace velqua
