// A picture drawn on this terminal through the show's own display, as the
// show draws it: the loader, then the show's first colour setting (which
// carries out the scroll that a cursor on row 25 leaves pending).
#pragma once

#include "console/byte_string.h"

namespace velqua {

// Whether there is a controlling terminal to draw on.
bool HaveTerminal();

// Draws the screen image file's bytes and gives the terminal back with the
// cursor below the picture. Returns the run-time error the loader raised,
// or 0; the loader's partial picture stays on the terminal then.
int ShowOnTerminal(ByteView file);

}  // namespace velqua
