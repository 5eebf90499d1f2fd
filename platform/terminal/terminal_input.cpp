/*
 * Drains the decoder into a key queue, a report wait and a reply list, so that keys typed while a
 * report is awaited stay queued in order.
 */
#include "platform/terminal/terminal_input.h"

#include <utility>

namespace velqua {

void TerminalInput::Sort(std::int64_t nowNanoseconds) {
  // Set before decoding, which depends on it: CSI 1;2R is row 1, column 2 while a report is
  // awaited, otherwise Shift+F3.
  decoder_.SetAwaitingCursorReport(report_.RecognisedAt(nowNanoseconds));
  while (auto input = decoder_.Next(nowNanoseconds)) {
    switch (input->kind) {
      case DecodedInput::Kind::CursorReport:
        report_.Offer(input->position);
        if (report_.HasReport()) {
          replies_.Close();  // the replies that answer the query came first
        }
        break;
      case DecodedInput::Kind::StatusReply:
        replies_.Add(std::move(input->text));
        break;
      case DecodedInput::Kind::Key:
        keys_.push_back(input->key);
        break;
    }
  }
}

std::optional<PcKey> TerminalInput::TakeKey() {
  if (keys_.empty()) {
    return std::nullopt;
  }
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalInput::BeginReport(std::int64_t deadlineNanoseconds) {
  report_.Begin(deadlineNanoseconds);
  replies_.Open();
  decoder_.SetAwaitingCursorReport(true);
}

std::optional<CellPosition> TerminalInput::EndReport() {
  // Stops gathering only: replies already held stay for TakeStatusReplies until the next
  // BeginReport clears them.
  replies_.Close();
  return report_.End();
}

}  // namespace velqua
