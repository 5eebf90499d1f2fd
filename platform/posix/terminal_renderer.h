// The 80 x 25 cells as ECMA-48 / xterm output. Pure: it keeps a copy of
// what the terminal shows and turns each change into the bytes of one write.
//
// The cells are the window's top-left corner; a smaller window shows what
// fits. Cells the program never changed are never written, so the terminal
// keeps what it showed there. Each frame begins with an absolute cursor
// position (whatever else wrote to the terminal in between) and ends with
// the colours reset; one that draws is wrapped in synchronized output.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/cells.h"
#include "platform/display.h"

namespace velqua {

enum class ColourMode : std::uint8_t {
  Ansi16,      // 30-37, 90-97 foreground; 40-47 background
  BoldBright,  // the Linux console: bright foregrounds as bold 30-37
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

  // The bytes that bring the terminal to the cells and cursor; empty when
  // nothing changed. With no cursor, the last one given stays.
  std::string Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor);
  // Cells the program wrote: the next Present draws them even unchanged.
  void MarkWritten(int firstCell, int cellCount);
  // Erases the whole window in the attribute's background.
  std::string ClearWhole(std::uint8_t attribute);
  // The cursor shown at the position.
  std::string GiveBackCursor(CellPosition position);

  // The terminal lost its picture (resize, stopped job): every cell the
  // program changed is drawn again, and the cursor is taken as shown.
  void Invalidate();
  std::string Redraw() { return Present(front_, std::nullopt); }

 private:
  struct Pen {
    std::optional<std::uint8_t> foreground;
    std::optional<std::uint8_t> background;
    bool blink = false;
    bool reset = false;  // the frame's first colour change has reset SGR
  };

  using CellMask = std::bitset<kScreenCells>;

  int VisibleRows() const;
  int VisibleColumns() const;
  bool Visible(int index) const;
  std::optional<DisplayCursor> TargetCursor() const;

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
  CellGrid front_{};    // the cells as last presented
  CellMask owned_;      // cells the program has changed: the terminal shows front_ there
  CellMask stale_;      // owned cells the terminal does not show right now
  std::optional<CellPosition> home_;
  std::optional<DisplayCursor> lastCursor_;
  std::optional<DisplayCursor> shownCursor_;  // after the last frame; nothing: unknown
  bool cursorHidden_ = false;

  // The frame being built.
  std::string out_;
  Pen pen_;
  std::optional<CellPosition> at_;  // the terminal's cursor; nothing: unknown
  bool drawing_ = false;  // cells are drawn: synchronized output around them
};

}  // namespace velqua
