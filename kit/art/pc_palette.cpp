/*
 * Searches the whole palette for the nearest colour, and answers xterm's first 16 indices from
 * that same palette, so these map exactly.
 */
#include "kit/art/pc_palette.h"

#include "platform/terminal/xterm_colours.h"

namespace velqua {

namespace {

// ANSI colour n (0-7) is PC colour kPcOfAnsi[n]: red and blue trade places.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int NearestPcColour(Rgb colour) {
  int best = 0;
  long bestDistance = -1;
  for (int index = 0; index < static_cast<int>(kVgaPalette.size()); index++) {
    const Rgb& pc = kVgaPalette[static_cast<std::size_t>(index)];
    const long red = colour.red - pc.red, green = colour.green - pc.green,
               blue = colour.blue - pc.blue;
    const long distance = 3 * red * red + 4 * green * green + 2 * blue * blue;
    // The negative start value makes index 0 the first candidate whatever its distance.
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

Rgb ArtXtermColour(int index) {
  if (index < 16) {
    // Bit 3 passes through unchanged: index 9 gives kPcOfAnsi[1] | 8 = 12.
    return kVgaPalette[static_cast<std::size_t>(kPcOfAnsi[index & 7] | (index & 8))];
  }
  return XtermColour(index);
}

}  // namespace velqua
