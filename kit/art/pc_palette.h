// The nearest of the PC's 16 text colours to any other colour: what art in
// richer colours (xterm's 256, truecolour, an XBin palette) comes down to on
// the text screen.
#pragma once

#include "platform/vga_palette.h"

namespace velqua {

// The PC colour (0-15) nearest to the colour, by a distance weighted for
// the eye's greater sense of green; the lower index on a tie.
int NearestPcColour(Rgb colour);

// Colour N (0-255) of xterm's 256 as art means it: the 16 ANSI colours as
// the PC's own, then xterm's fixed cube and greys.
Rgb ArtXtermColour(int index);

}  // namespace velqua
