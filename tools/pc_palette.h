// The 16 colours of the PC's text screen as the VGA shows them, and the
// nearest of them to any other colour: what art in richer colours (xterm's
// 256, truecolour, an XBin palette) comes down to on the text screen.
#pragma once

#include <array>
#include <cstdint>

namespace velqua {

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Indexed by PC colour: 0 black, 1 blue, ... 6 brown, 7 grey, 8-15 bright.
inline constexpr std::array<Rgb, 16> kPcPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The PC colour (0-15) nearest to the colour, by a distance weighted for
// the eye's greater sense of green; the lower index on a tie.
int NearestPcColour(Rgb colour);

// Colour N (0-255) of xterm's 256: the 16 ANSI colours (as the PC's own),
// the 6 x 6 x 6 cube, then 24 greys.
Rgb XtermColour(int index);

}  // namespace velqua
