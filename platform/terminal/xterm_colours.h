// The PC text palette and where it lands on a terminal of 256 colours.
//
// Entries 0-15 of a 256-colour terminal are its themable ANSI palette; the
// 6 x 6 x 6 cube (16-231) and the grey ramp (232-255) have fixed values in
// xterm and every terminal that copies it, so only they show the PC's own
// colours: brown AA5500 stays brown (130, AF5F00) where ANSI yellow may be
// olive, and a theme cannot make a letter and its shadow the same colour.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga_palette.h"

namespace velqua {

// The colour xterm gives a fixed entry (16-255).
constexpr Rgb XtermColour(int index) {
  constexpr std::array<std::uint8_t, 6> kCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
  }
  const int cube = index - 16;
  return Rgb{kCubeLevels[static_cast<std::size_t>(cube / 36)],
             kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)],
             kCubeLevels[static_cast<std::size_t>(cube % 6)]};
}

// The fixed entry nearest to the colour (squared distance in RGB; the lower
// entry on a tie).
constexpr std::uint8_t NearestXtermColour(Rgb colour) {
  int best = 16;
  int bestDistance = -1;
  for (int index = 16; index < 256; ++index) {
    const Rgb entry = XtermColour(index);
    const int dr = int{entry.red} - int{colour.red};
    const int dg = int{entry.green} - int{colour.green};
    const int db = int{entry.blue} - int{colour.blue};
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// The 256-colour entry of each PC colour, computed once at compile time.
inline constexpr std::array<std::uint8_t, 16> kXtermOfPc = [] {
  std::array<std::uint8_t, 16> table{};
  for (std::size_t pc = 0; pc < table.size(); ++pc) {
    table[pc] = NearestXtermColour(kVgaPalette[pc]);
  }
  return table;
}();

}  // namespace velqua
