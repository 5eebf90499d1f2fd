// The figures' animation: slashes in the figure's cell and the cell above,
// six frames held by pauses, then the figure put back and the cell above
// left blank.
#include "show/figure_frames.h"
#include "show/show.h"

namespace velqua {

namespace {

// Pauses between frames, each a wait of 5,025 scan-line ends (about 0.18 s).
constexpr std::uint16_t kPauseCount = 200;

}  // namespace

void Show::Pause() {
  Step();
  pacer_.RetracePause(kPauseCount);
  Step();
}

void Show::AnimateLeftFigure(const std::int16_t& row, const std::int16_t& column) {
  PlayFigure(kLeftFigure, row, column);
}

void Show::AnimateRightFigure(const std::int16_t& row, const std::int16_t& column) {
  PlayFigure(kRightFigure, row, column);
}

// Every frame moves the cursor itself (hidden) before its one-character
// write, so no write relies on where the last one left the cursor and none
// wraps or scrolls. A figure in row 1 fails at frame 2's move to row 0.
// The animation's pauses are one run: its first pause owes nothing to the
// last animation's.
void Show::PlayFigure(const FigureAnimation& frames, const std::int16_t& row,
                      const std::int16_t& column) {
  pacer_.BeginRun();
  for (const FigureFrame& frame : frames) {
    Step();
    console_.screen.SetCursor(static_cast<std::int16_t>(row + frame.rowOffset), column, 0);
    Step();
    console_.screen.PrintText(ByteView(&frame.text, 1));
    for (int pause = 0; pause < frame.pauses; ++pause) {
      Step();
      Pause();
    }
  }
  Step();
}

}  // namespace velqua
