// The figures' frame tables: the left figure's, and the right one's seen
// in a mirror. The show plays them; whoever times the show on a terminal
// reads the frames it should see from them.
#pragma once

#include <array>
#include <cstdint>

namespace velqua {

// One frame of a figure's animation: which of its two cells it writes, the
// character, and how many pauses hold it on the screen.
struct FigureFrame {
  std::int16_t rowOffset;  // 0: the figure's cell; -1: the cell above
  char text;
  int pauses;
};

using FigureAnimation = std::array<FigureFrame, 6>;

inline constexpr FigureAnimation kLeftFigure = {{
    {0, '/', 1},
    {-1, '\\', 0},
    {0, ' ', 3},
    {0, '/', 0},
    {-1, ' ', 1},
    {0, '<', 1},
}};

// A character seen in the mirror: the slashes exchanged, "<" as ">".
constexpr char Mirrored(char text) {
  switch (text) {
    case '/':
      return '\\';
    case '\\':
      return '/';
    case '<':
      return '>';
    default:
      return text;
  }
}

constexpr FigureAnimation Mirrored(const FigureAnimation& frames) {
  FigureAnimation mirrored = frames;
  for (FigureFrame& frame : mirrored) {
    frame.text = Mirrored(frame.text);
  }
  return mirrored;
}

// The right figure is the left one seen in a mirror.
inline constexpr FigureAnimation kRightFigure = Mirrored(kLeftFigure);

}  // namespace velqua
