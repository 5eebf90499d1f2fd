/*
 * Maps any RGB colour to the nearest of the PC's 16, and xterm's 256 indices to RGB. Chained, they
 * bring xterm art to the text screen: index 208 is cube step 192, levels 5, 2, 0, or {255, 135,
 * 0}, whose nearest PC colour is 12.
 */
#include "tools/pc_palette.h"

namespace velqua {

namespace {

// ANSI colour n (0-7) is PC colour kPcOfAnsi[n]: red and blue trade places.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// xterm's cube levels.
constexpr std::uint8_t kCubeLevel[6] = {0, 95, 135, 175, 215, 255};

}  // namespace

int NearestPcColour(Rgb colour) {
  int best = 0;
  long bestDistance = -1;
  for (int index = 0; index < static_cast<int>(kPcPalette.size()); index++) {
    const Rgb& pc = kPcPalette[static_cast<std::size_t>(index)];
    const long red = colour.red - pc.red, green = colour.green - pc.green,
               blue = colour.blue - pc.blue;
    const long distance = 3 * red * red + 4 * green * green + 2 * blue * blue;
    // A negative bestDistance means no candidate yet, since a real distance is at least 0.
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

Rgb XtermColour(int index) {
  if (index < 16) {
    // The low three bits pick the hue and bit 3 the brightness: 9 becomes 4 | 8, bright red 12.
    return kPcPalette[static_cast<std::size_t>(kPcOfAnsi[index & 7] | (index & 8))];
  }
  if (index < 232) {
    const int cube = index - 16;
    return {kCubeLevel[cube / 36], kCubeLevel[cube / 6 % 6], kCubeLevel[cube % 6]};
  }
  // Runs from 8 at index 232 to 238 at 255.
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

}  // namespace velqua
