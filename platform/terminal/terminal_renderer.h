// The 80 x 25 cells as ECMA-48 / xterm output. Pure: it keeps a copy of
// what the terminal shows and turns each change into the bytes of one write.
//
// The cells are the window's top-left corner; a smaller window shows what
// fits. Cells the program never changed are never written, so the terminal
// keeps what it showed there. Each frame begins with an absolute cursor
// position (whatever else wrote to the terminal in between); one that draws
// several cells is wrapped in synchronized output (a single cell cannot
// tear). The colours stay set between frames: anything else that writes to
// the terminal goes through HandOver first.
//
// A hidden cursor that only moves costs nothing: the terminal's cursor goes
// to the program's when it is shown, when a frame draws (it moved anyway,
// and an animation's cursor stands just after the cell it drew) and before
// another writer's output.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cells.h"
#include "platform/display.h"

namespace velqua {

enum class ColourMode : std::uint8_t {
  Ansi16,      // 30-37, 90-97 foreground; 40-47 background
  BoldBright,  // the Linux console: bright foregrounds as bold 30-37
  Xterm256,    // the nearest fixed entries of the 256 colours, 38;5 / 48;5
  TrueColour,  // the exact VGA palette, 38;2 / 48;2
};

struct RendererOptions {
  ColourMode colours = ColourMode::Ansi16;
  bool utf8 = true;  // otherwise ASCII look-alikes
};

class TerminalRenderer {
 public:
  explicit TerminalRenderer(RendererOptions options);

  // The window's size in cells; unknown sizes count as 80 x 25.
  void SetWindow(int rows, int columns);
  // Where the terminal's cursor stood at start: it goes back there after a
  // frame drawn while the program has not placed a cursor.
  void SetHome(std::optional<CellPosition> home) { home_ = home; }
  // What the terminal turned out to take, before the first frame.
  void SetColourMode(ColourMode colours) { options_.colours = colours; }

  // The bytes that bring the terminal to the cells and cursor; empty when
  // nothing changed. With no cursor, the last one given stays.
  std::string Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor);
  // Cells the program wrote: the next Present draws them even unchanged.
  void MarkWritten(int firstCell, int cellCount);
  // Erases the whole window in the attribute's background; grey on black
  // (07h) erases it in the terminal's own default colours.
  std::string ClearWhole(std::uint8_t attribute);
  // The cursor shown, in the terminal's default colours: where another
  // writer's text ended when that came last (an error report), else at the
  // position, or at the start of the row under the 80 x 25 cells when the
  // window has one and a picture drawn since the last clear stands.
  std::string GiveBackCursor(CellPosition position);
  // Whether the bytes open synchronized output (and close it at their end):
  // a terminal shows nothing more until it has them all.
  static bool HoldsBackDrawing(std::string_view frame);
  // Before something else writes to the terminal (standard output on it):
  // the colours reset, so that text shows in the terminal's own, and the
  // terminal's cursor at the program's, so that it lands there. After it
  // the renderer takes neither the colours nor the cursor as known. Nothing
  // again until the renderer writes or the cursor moves: the other writer's
  // text goes on where its last ended.
  std::string HandOver();

  // The terminal lost its picture (resize, stopped job): every cell the
  // program changed is drawn again, the cursor is taken as shown and the
  // colours as unknown.
  void Invalidate();
  std::string Redraw() { return Present(front_, std::nullopt); }

 private:
  // The terminal's SGR state. Unknown until the first colour change resets
  // it; then nothing stands for the terminal's default colour.
  struct Pen {
    bool known = false;
    std::optional<std::uint8_t> foreground;
    std::optional<std::uint8_t> background;
    bool blink = false;

    static Pen TerminalDefault() { return Pen{true, std::nullopt, std::nullopt, false}; }
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  using CellMask = std::bitset<kScreenCells>;

  int VisibleRows() const;
  int VisibleColumns() const;
  bool Visible(int index) const;
  std::optional<DisplayCursor> TargetCursor() const;
  CellPosition OnWindow(CellPosition position) const;
  bool CursorSettled(const std::optional<DisplayCursor>& target) const;
  bool PenIsDefault() const;

  void BeginFrame();
  std::string EndFrame(const std::optional<DisplayCursor>& target);
  void DrawCell(int index);
  void MoveTo(CellPosition to);
  std::string VerticalMove(int fromRow, int toRow) const;
  std::optional<std::string> Rewrite(int row, int fromColumn, int toColumn) const;
  std::string HorizontalMove(int row, int fromColumn, int toColumn) const;
  void SetPen(std::uint8_t attribute);
  bool PenShows(std::uint8_t attribute) const;
  void AppendColour(std::string& sgr, bool foreground, std::uint8_t colour) const;
  void AppendGlyph(std::string& out, std::uint8_t character) const;

  RendererOptions options_;
  int windowRows_ = kScreenRows;
  int windowColumns_ = kScreenColumns;
  CellGrid front_{};  // the cells as last presented
  CellMask owned_;    // cells the program has changed: the terminal shows front_ there
  CellMask stale_;    // owned cells the terminal does not show right now
  std::optional<CellPosition> home_;
  std::optional<DisplayCursor> lastCursor_;
  std::optional<CellPosition> placed_;  // the terminal's cursor between frames; nothing: unknown
  bool cursorHidden_ = false;
  bool pictureStands_ = false;  // a cell drawn since the last whole clear
  Pen pen_;

  // The frame being built.
  std::string out_;
  std::optional<CellPosition> at_;  // the terminal's cursor; nothing: unknown
  int drawnCells_ = 0;              // more than one: synchronized output around them
  bool handedOver_ = false;
};

}  // namespace velqua
