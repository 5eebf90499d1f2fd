// What a terminal sends, sorted by what it is: its bytes decoded into PC
// keys, kept in order until taken; a cursor report, to the wait for it;
// status replies, to those gathered with it. It never reads or waits: the
// bytes and the times are the caller's.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/terminal/cursor_report_wait.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/status_replies.h"

namespace velqua {

class TerminalInput {
 public:
  explicit TerminalInput(KeyDecoderOptions options) : decoder_(options) {}

  // Bytes read at the time; sorted by the next Sort.
  void Feed(std::span<const std::uint8_t> bytes, std::int64_t nowNanoseconds) {
    decoder_.Feed(bytes, nowNanoseconds);
  }
  // Sorts everything decoded by the time, a lone Esc that came due included.
  void Sort(std::int64_t nowNanoseconds);
  // When an incomplete sequence will stand for itself; nothing when none.
  std::optional<std::int64_t> Deadline() const { return decoder_.Deadline(); }

  bool HasKey() const { return !keys_.empty(); }
  std::optional<PcKey> TakeKey();

  // A cursor position query was just sent: its report is awaited until the
  // deadline, with the status replies that come before it.
  void BeginReport(std::int64_t deadlineNanoseconds);
  bool ReportOverAt(std::int64_t nowNanoseconds) const { return report_.OverAt(nowNanoseconds); }
  // When to look again while the report is awaited.
  std::int64_t ReportWaitUntil() const { return report_.WaitUntil(decoder_.Deadline()); }
  // Ends the wait: the report, or nothing when none came.
  std::optional<CellPosition> EndReport();
  std::vector<std::string> TakeStatusReplies() { return replies_.Take(); }

 private:
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  CursorReportWait report_;
  StatusReplies replies_;
};

}  // namespace velqua
