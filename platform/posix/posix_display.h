// The display on the controlling terminal: the renderer's frames written
// in one write() each, the start position asked of the terminal, and a
// full redraw after a resize or a job stop. Without a terminal nothing is
// shown and the start position is unknown.
#pragma once

#include "platform/display.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/terminal_device.h"
#include "platform/posix/terminal_ownership.h"
#include "platform/terminal/terminal_renderer.h"

namespace velqua {

class PosixDisplay final : public Display {
 public:
  // The terminal and its ownership may be null (no controlling terminal).
  PosixDisplay(TerminalDevice* terminal, TerminalOwnership* ownership, PosixKeyboard& keyboard,
               RendererOptions options);

  // Asks the terminal (CSI 6n) and waits a short while for the reply.
  std::optional<CellPosition> CursorAtStart() override;
  void Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor) override;
  void MarkWritten(int firstCell, int cellCount) override {
    renderer_.MarkWritten(firstCell, cellCount);
  }
  void ClearWhole(std::uint8_t attribute) override;
  void GiveBackCursor(CellPosition position) override;
  // Before standard output writes to the terminal: the terminal's cursor at
  // the program's and its default colours, so the text lands and shows as
  // it would with nothing drawn.
  void HandOver();

  // After a resize or a job stop: the window size again and, unless a frame
  // is about to be written anyway, a full redraw now.
  void Attend(bool redrawNow);
  // The window size again and every cell drawn anew.
  void Redraw();

 private:
  void Write(const std::string& bytes);

  TerminalDevice* terminal_;
  TerminalOwnership* ownership_;
  PosixKeyboard& keyboard_;
  TerminalRenderer renderer_;
};

}  // namespace velqua
