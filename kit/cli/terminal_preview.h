// A picture drawn on this terminal through the show's own display, as the
// show draws it: the loader, then the show's first colour setting (which
// carries out the scroll that a cursor on row 25 leaves pending).
#pragma once

#include <optional>

#include "console/byte_string.h"

namespace velqua {

// Draws the screen image file's bytes on the terminal the show would take
// and gives it back with the cursor below the picture. Returns the run-time
// error the loader raised, or 0 (the loader's partial picture stays on the
// terminal then); nothing when there is no terminal to draw on.
std::optional<int> ShowOnTerminal(ByteView file);

}  // namespace velqua
