// Where the GIF of a show loops: a stretch of the show whose screen at its
// end is the screen at its start, in the same phase of the adapter's blink,
// so that the loop joins without a jump.
#pragma once

#include <cstdint>
#include <optional>

#include "kit/media/show_recording.h"
#include "kit/raster/text_raster.h"

namespace velqua {

struct GifLoop {
  std::int64_t start = 0;  // nanoseconds of the show's clock
  std::int64_t end = 0;
  bool joins = true;  // the screen at the end is the screen at the start
  // Where the join would cut a phase of the blink short, a flicker at every
  // loop: from here to the end the blink stays in the phase before it,
  // which goes on into the one the loop begins with.
  std::optional<std::int64_t> blinkHeldFrom;
  BlinkPhase heldPhase;
};

// Within the first `limit` nanoseconds, a loop longer than half of them:
// from the show's start to the last moment the screen is back as it began;
// else the longest stretch that ends as it starts (a dance that changes how
// its cells look keeps the screen from ever coming back to its start);
// else the whole of them, which does not join. A screen that blinks joins
// in whole blink cycles, else in the phase it begins with, else with the
// last phase held.
GifLoop FindGifLoop(const ShowRecording& recording, std::int64_t limit);

}  // namespace velqua
