/*
 * Steps through recorded display frames and yields a picture only where the rasterised pixels
 * change. Next moves from one possible change to the following one, a new frame or a blink, and
 * compares each picture with the last one given.
 */
#include "kit/raster/raster_timeline.h"

#include <algorithm>
#include <limits>

namespace velqua {

namespace {

// Whether the adapter's blink shows on the frame at all.
bool Blinks(const SimulatedDisplay::Frame& frame) {
  // May say yes when no pixel will change, as for a blinking blank; Next drops the equal pictures.
  if (frame.cursor && frame.cursor->visible) {
    return true;
  }
  return std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](const Cell& cell) { return (cell.attribute & 0x80) != 0; });
}

}  // namespace

// For frames at 0, 10 and 10, time 10 gives the second of the two at 10. The blank is static
// because a reference to it is returned.
const SimulatedDisplay::Frame& FrameAt(std::span<const SimulatedDisplay::Frame> frames,
                                       std::int64_t nanoseconds) {
  static const SimulatedDisplay::Frame kBlank{0, CellGrid{}, std::nullopt};
  const auto after = std::upper_bound(frames.begin(), frames.end(), nanoseconds,
                                      [](std::int64_t time, const SimulatedDisplay::Frame& frame) {
                                        return time < frame.timeNanoseconds;
                                      });
  return after == frames.begin() ? kBlank : *(after - 1);
}

IndexedImage RasterTimeline::PictureAt(std::int64_t nanoseconds) const {
  const SimulatedDisplay::Frame& frame = FrameAt(frames_, nanoseconds);
  return RasterizeTextScreen(frame.cells, BlinkPhaseAt(nanoseconds), frame.cursor);
}

// The maximum stands for "no more frames", so it loses to any blink change and ends Next.
std::int64_t RasterTimeline::NextFrameTimeAfter(std::int64_t nanoseconds) const {
  const auto after = std::upper_bound(frames_.begin(), frames_.end(), nanoseconds,
                                      [](std::int64_t time, const SimulatedDisplay::Frame& frame) {
                                        return time < frame.timeNanoseconds;
                                      });
  return after == frames_.end() ? std::numeric_limits<std::int64_t>::max() : after->timeNanoseconds;
}

std::optional<TimedImage> RasterTimeline::Next(std::int64_t endNanoseconds) {
  // An empty time_ marks the first call, which gives a picture whatever the end time.
  if (!time_) {
    time_ = 0;
    last_ = PictureAt(0);
    return TimedImage{0, last_};
  }
  while (true) {
    std::int64_t next = NextFrameTimeAfter(*time_);
    if (Blinks(FrameAt(frames_, *time_))) {
      next = std::min(next, NextBlinkChange(*time_));
    }
    // time_ stays put here, so a later call with a later end carries on from the same place.
    if (next >= endNanoseconds) {
      return std::nullopt;
    }
    // Advances even when the picture turns out equal, or the loop would repeat this moment.
    time_ = next;
    IndexedImage picture = PictureAt(next);
    if (picture != last_) {
      last_ = picture;
      return TimedImage{next, std::move(picture)};
    }
  }
}

}  // namespace velqua
