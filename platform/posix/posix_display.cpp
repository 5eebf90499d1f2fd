/*
 * Puts the renderer's bytes on the terminal and tells the renderer what it needs for them: the
 * window's size, the home position and the colour mode. Present and its like first take pending
 * requests from the job control, so that the bytes are built for the current window, then pass
 * them to Write. Without a terminal the renderer still runs and its bytes are dropped.
 */
#include "platform/posix/posix_display.h"

#include <algorithm>

#include "platform/posix/posix_clock.h"
#include "platform/posix/terminal_capabilities.h"

namespace velqua {

namespace {

// Terminals answer the position query within milliseconds; one that does
// not answer at all costs the start this long.
constexpr std::int64_t kCursorQueryNanoseconds = 150'000'000;
constexpr std::string_view kCursorQuery = "\x1b[6n";

}  // namespace

PosixDisplay::PosixDisplay(TerminalDevice* terminal, TerminalOwnership* ownership,
                           PosixKeyboard& keyboard, RendererOptions options, bool askDirectColour)
    : terminal_(terminal),
      ownership_(ownership),
      keyboard_(keyboard),
      renderer_(options),
      askDirectColour_(askDirectColour) {
  if (terminal_ != nullptr) {
    const WindowSize size = terminal_->Size();
    renderer_.SetWindow(size.rows, size.columns);
  }
}

std::optional<CellPosition> PosixDisplay::CursorAtStart() {
  if (terminal_ == nullptr) {
    return std::nullopt;
  }
  std::string query;
  if (askDirectColour_) {
    query = kDirectColourQuery;
  }
  // The position query goes last: a terminal answers in order, so the colour replies are in by the
  // time the cursor report ends the wait, and one that ignores the colour query costs no extra
  // time.
  query += kCursorQuery;
  terminal_->WriteAll(query);
  auto position = keyboard_.AwaitCursorReport(MonotonicNowNanoseconds() + kCursorQueryNanoseconds);
  if (askDirectColour_ && RepliesShowDirectColour(keyboard_.TakeStatusReplies())) {
    renderer_.SetColourMode(ColourMode::TrueColour);
  }
  if (!position || position->row < 1 || position->column < 1) {
    return std::nullopt;
  }
  // Home keeps the column as reported: from 100 the renderer gets 100, while the caller gets 80.
  renderer_.SetHome(position);
  // A wider window's cursor beyond the 80 columns stands in the last one.
  position->column = std::min(position->column, kScreenColumns);
  return position;
}

void PosixDisplay::Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor) {
  Attend(false);
  Write(renderer_.Present(cells, cursor));
}

void PosixDisplay::ClearWhole(std::uint8_t attribute) {
  Attend(false);
  Write(renderer_.ClearWhole(attribute));
}

void PosixDisplay::GiveBackCursor(CellPosition position) {
  Attend(false);
  Write(renderer_.GiveBackCursor(position));
}

void PosixDisplay::HandOver() {
  Attend(false);
  Write(renderer_.HandOver());
}

void PosixDisplay::Attend(bool redrawNow) {
  if (ownership_ == nullptr) {
    return;
  }
  // Taking clears both flags, so a request is served once; with redrawNow false the renderer is
  // only invalidated, and the caller's own write carries the new cells.
  const JobControl::Attention attention = ownership_->Jobs().TakeAttention();
  if (!attention.resized && !attention.redraw) {
    return;
  }
  if (redrawNow) {
    Redraw();
    return;
  }
  const WindowSize size = terminal_->Size();
  renderer_.SetWindow(size.rows, size.columns);
  renderer_.Invalidate();
}

void PosixDisplay::Redraw() {
  if (terminal_ == nullptr) {
    return;
  }
  const WindowSize size = terminal_->Size();
  renderer_.SetWindow(size.rows, size.columns);
  renderer_.Invalidate();
  Write(renderer_.Redraw());
}

void PosixDisplay::Write(const std::string& bytes) {
  if (terminal_ == nullptr || bytes.empty()) {
    return;
  }
  // The flag spans the whole write, from before the first byte until WriteAll returns.
  const bool holdsBack = ownership_ != nullptr && TerminalRenderer::HoldsBackDrawing(bytes);
  if (holdsBack) {
    ownership_->SetFrameOpen(true);
  }
  terminal_->WriteAll(bytes);
  if (holdsBack) {
    ownership_->SetFrameOpen(false);
  }
}

}  // namespace velqua
