// The show run to its end on the simulated machine in simulated time, with a
// key pressed at a given time (or none), written out as text: each change
// of the screen with its time, each change of the tone with its tick, and
// how it ended. The same source is built for the page and for the native
// tests, so that the two runs can be compared byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/byte_string.h"
#include "platform/clock.h"

namespace velqua {

std::string SimulatedShowText(ByteView pictureFile, TimeOfDay startTime,
                              std::optional<std::int64_t> keyAtNanoseconds);

}  // namespace velqua
