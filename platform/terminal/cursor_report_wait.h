// The wait for a cursor position report just asked for: the report taken
// when it comes by the deadline, and a reply slower than that still
// recognised for a while (and dropped), so that its bytes are not taken
// for Shift+F3. Decided on the times the caller gives.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/cells.h"

namespace velqua {

// How long after the deadline a late reply still has its shape.
inline constexpr std::int64_t kLateReportNanoseconds = 2'000'000'000;

class CursorReportWait {
 public:
  // The report is awaited until the deadline (monotonic ns).
  void Begin(std::int64_t deadlineNanoseconds);
  // A report that came; one not awaited is dropped.
  void Offer(CellPosition position);
  bool Awaiting() const { return awaiting_; }
  bool HasReport() const { return report_.has_value(); }
  // Ends the wait: the report, or nothing when none came.
  std::optional<CellPosition> End();

  // Whether a reply's bytes are read as a report at the time: from Begin
  // until kLateReportNanoseconds after the deadline.
  bool RecognisedAt(std::int64_t nowNanoseconds) const;
  // Whether the wait is over at the time: the report came, or the deadline.
  bool OverAt(std::int64_t nowNanoseconds) const;
  // When to look again while the report is awaited: the deadline, or an
  // incomplete sequence's own deadline (a lone Esc) before it.
  std::int64_t WaitUntil(std::optional<std::int64_t> escapeDeadline) const;

 private:
  std::int64_t deadline_ = 0;
  std::optional<std::int64_t> recognisedUntil_;
  std::optional<CellPosition> report_;
  bool awaiting_ = false;
};

}  // namespace velqua
