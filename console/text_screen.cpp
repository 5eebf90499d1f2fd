#include "console/text_screen.h"

#include <algorithm>

namespace velqua {

namespace {

constexpr int kIllegalFunctionCall = 5;

// An omitted argument passes every check: it keeps the current value.
bool Within(Arg16 value, int low, int high) {
  return !value || (*value >= low && *value <= high);
}

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

// Foregrounds 16-31 are colours 0-15 blinking; backgrounds 8-15 fold onto
// 0-7, the attribute having only three bits for them.
std::uint8_t AttributeOf(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) | blink);
}

}  // namespace

TextScreen::TextScreen(Display& display, Lifetime& lifetime)
    : display_(display), lifetime_(lifetime) {}

void TextScreen::SetColor(Arg16 foreground, Arg16 background, std::source_location where) {
  if (!Within(foreground, 0, 31) || !Within(background, 0, 15)) {
    Refuse(where);
  }
  BeginOperation(false);
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  attribute_ = AttributeOf(foreground_, background_);
  Present();
}

void TextScreen::SetCursor(Arg16 row, Arg16 column, Arg16 visible, std::source_location where) {
  if (!Within(row, 1, kScreenRows) || !Within(column, 1, kScreenColumns) ||
      !Within(visible, 0, 1)) {
    Refuse(where);
  }
  BeginOperation(true);
  cursor_.row = row.value_or(cursor_.row);
  cursor_.column = column.value_or(cursor_.column);
  visible_ = visible.value_or(visible_) == 1;
  Present();
}

void TextScreen::PrintText(ByteView text) {
  BeginOperation(true);
  // A text that does not fit in the rest of the line starts on the next.
  if (cursor_.column != 1 &&
      text.size() > static_cast<std::size_t>(kPastLastColumn - cursor_.column)) {
    EndLine();
  }
  for (const char byte : text) {
    if (cursor_.column == kPastLastColumn) {
      EndLine();
    }
    WriteCell(cursor_, Cell{static_cast<std::uint8_t>(byte), attribute_});
    cursor_.column++;
  }
  Present();
}

std::int16_t TextScreen::CharAt(std::int16_t row, std::int16_t column, std::int16_t which,
                                std::source_location where) {
  if (!OnScreen(row, column)) {
    Refuse(where);
  }
  BeginOperation(true);
  Present();
  const Cell cell = cells_[static_cast<std::size_t>(CellIndex(row, column))];
  if (which != 0) {
    return cell.attribute;
  }
  return cell.character == 0 ? std::int16_t{32} : std::int16_t{cell.character};
}

void TextScreen::ClearScreen() {
  BeginOperation(true);
  cells_.fill(Cell{32, attribute_});
  cursor_ = CellPosition{1, 1};
  // A window larger than the screen is blanked whole, not only its corner.
  display_.ClearWhole(attribute_);
  cellsChanged_ = true;
  Present();
}

void TextScreen::OpenTextScreen() {
  CellPosition start = display_.CursorAtStart().value_or(CellPosition{1, 1});
  start.column = std::clamp(start.column, 1, kScreenColumns);
  start.row = std::max(start.row, 1);
  scrollPending_ = false;
  // The bottom row, or a row below it on a taller window: the next line end
  // would have scrolled, so the scroll waits for the first operation.
  if (start.row >= kScreenRows) {
    start.row = kTextAreaRows;
    scrollPending_ = true;
  }
  cursor_ = start;
  foreground_ = 7;
  background_ = 0;
  attribute_ = AttributeOf(foreground_, background_);
  visible_ = false;
  cursorShown_ = false;
  operationRan_ = false;
}

void TextScreen::CloseTextScreen() {
  if (!operationRan_) {
    return;
  }
  display_.GiveBackCursor(CellPosition{cursor_.row, std::min(cursor_.column, kScreenColumns)});
}

void TextScreen::StoreByte(int offset, std::uint8_t value) {
  if (offset < 0 || offset >= kScreenBytes) {
    return;
  }
  Cell& cell = cells_[static_cast<std::size_t>(offset / 2)];
  std::uint8_t& byte = offset % 2 == 0 ? cell.character : cell.attribute;
  byte = value;
  display_.MarkWritten(offset / 2, 1);
  cellsChanged_ = true;
}

void TextScreen::Show() {
  Present();
}

// A refused call still counts as the first operation: a pending scroll is
// carried out and shown before the report.
void TextScreen::Refuse(const std::source_location& where) {
  BeginOperation(false);
  Present();
  lifetime_.RunError(kIllegalFunctionCall, where);
}

void TextScreen::BeginOperation(bool showsCursor) {
  operationRan_ = true;
  if (scrollPending_) {
    scrollPending_ = false;
    ScrollTextArea();
  }
  cursorShown_ = cursorShown_ || showsCursor;
}

void TextScreen::EndLine() {
  cursor_.column = 1;
  if (cursor_.row >= kTextAreaRows) {
    cursor_.row = kTextAreaRows;
    ScrollTextArea();
  } else {
    cursor_.row++;
  }
}

void TextScreen::ScrollTextArea() {
  const auto rowStart = [this](int row) { return cells_.begin() + CellIndex(row, 1); };
  std::copy(rowStart(2), rowStart(kTextAreaRows + 1), rowStart(1));
  std::fill(rowStart(kTextAreaRows), rowStart(kTextAreaRows + 1), Cell{32, attribute_});
  display_.MarkWritten(0, kTextAreaRows * kScreenColumns);
  cellsChanged_ = true;
}

void TextScreen::WriteCell(CellPosition at, Cell cell) {
  cells_[static_cast<std::size_t>(CellIndex(at.row, at.column))] = cell;
  display_.MarkWritten(CellIndex(at.row, at.column), 1);
  cellsChanged_ = true;
}

std::optional<DisplayCursor> TextScreen::CursorToShow() const {
  if (!cursorShown_) {
    return std::nullopt;
  }
  return DisplayCursor{CellPosition{cursor_.row, std::min(cursor_.column, kScreenColumns)},
                       visible_};
}

// The display is told only of a change: CharAt runs in the show's tightest
// loop and changes nothing. Until the first change the display keeps what it
// showed at start.
void TextScreen::Present() {
  const std::optional<DisplayCursor> cursor = CursorToShow();
  if (!cellsChanged_ && cursor == presentedCursor_) {
    return;
  }
  display_.Present(cells_, cursor);
  cellsChanged_ = false;
  presentedCursor_ = cursor;
}

}  // namespace velqua
