// The 80 x 25 colour text screen: cells, current colours, a cursor and a
// text area of rows 1-24 that scrolls. The cells here are the screen's state;
// the display shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"
#include "platform/cells.h"
#include "platform/display.h"

namespace velqua {

using Arg16 = std::optional<std::int16_t>;

// The bottom row of the text area; row 25 below it never scrolls.
inline constexpr int kTextAreaRows = 24;
// The cursor's column after a character went into column 80.
inline constexpr int kPastLastColumn = kScreenColumns + 1;
// Bytes of the display memory image: a character and an attribute a cell.
inline constexpr int kScreenBytes = kScreenCells * 2;

class TextScreen {
 public:
  TextScreen(Display& display, Lifetime& lifetime);

  // Operations the show calls; out-of-range arguments raise error 5 at the
  // caller's site. An omitted argument keeps its current value. Each one's
  // effect is on the display when it returns.
  void SetColor(Arg16 foreground, Arg16 background,
                std::source_location where = std::source_location::current());
  void SetCursor(Arg16 row, Arg16 column, Arg16 visible,
                 std::source_location where = std::source_location::current());
  void PrintText(ByteView text);
  std::int16_t CharAt(std::int16_t row, std::int16_t column, std::int16_t which,
                      std::source_location where = std::source_location::current());
  void ClearScreen();

  // Lifetime slots.
  void OpenTextScreen();
  void CloseTextScreen();

  // For the screen image loader, which fills cells directly: a write of one
  // byte of the display memory image (k even: character, odd: attribute of
  // cell k / 2; offsets outside the 4000 bytes are not shown and are
  // dropped), then a Show to put the changed cells on the display.
  void StoreByte(int offset, std::uint8_t value);
  void Show();

  // State, for tests and tools.
  const CellGrid& Cells() const { return cells_; }
  CellPosition Cursor() const { return cursor_; }  // column 81: past the last
  bool CursorVisible() const { return visible_; }
  std::uint8_t Attribute() const { return attribute_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  bool ScrollPending() const { return scrollPending_; }
  // Whether any of the five operations ran since the screen was opened.
  bool OperationRan() const { return operationRan_; }

 private:
  // Opens each of the five operations; showsCursor: it puts the cursor's
  // state on the display.
  void BeginOperation(bool showsCursor);
  [[noreturn]] void Refuse(const std::source_location& where);
  void EndLine();
  void ScrollTextArea();
  void WriteCell(CellPosition at, Cell cell);
  void Present();
  std::optional<DisplayCursor> CursorToShow() const;

  Display& display_;
  Lifetime& lifetime_;
  CellGrid cells_{};
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = 0x07;
  CellPosition cursor_;
  bool visible_ = false;
  bool scrollPending_ = false;
  bool cursorShown_ = false;  // an operation has shown the cursor's state
  bool operationRan_ = false;
  bool cellsChanged_ = false;  // since the last Present
  std::optional<DisplayCursor> presentedCursor_;
};

}  // namespace velqua
