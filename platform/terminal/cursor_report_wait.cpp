/*
 * Begin arms the wait, Offer fills it, and End hands the report over and disarms it.
 */
#include "platform/terminal/cursor_report_wait.h"

#include <utility>

namespace velqua {

void CursorReportWait::Begin(std::int64_t deadlineNanoseconds) {
  deadline_ = deadlineNanoseconds;
  recognisedUntil_ = deadlineNanoseconds + kLateReportNanoseconds;
  // A report left from an earlier wait would make OverAt true at once.
  report_.reset();
  awaiting_ = true;
}

void CursorReportWait::Offer(CellPosition position) {
  if (awaiting_) {
    // A second report before End replaces the first.
    report_ = position;
  }
}

std::optional<CellPosition> CursorReportWait::End() {
  // recognisedUntil_ stays set, so RecognisedAt can still hold after the wait has ended.
  awaiting_ = false;
  return std::exchange(report_, std::nullopt);
}

bool CursorReportWait::RecognisedAt(std::int64_t nowNanoseconds) const {
  return recognisedUntil_ && nowNanoseconds < *recognisedUntil_;
}

bool CursorReportWait::OverAt(std::int64_t nowNanoseconds) const {
  return report_ || nowNanoseconds >= deadline_;
}

std::int64_t CursorReportWait::WaitUntil(std::optional<std::int64_t> escapeDeadline) const {
  // With deadline_ 90, an escape deadline of 50 gives 50; 120 or none gives 90.
  return escapeDeadline && *escapeDeadline < deadline_ ? *escapeDeadline : deadline_;
}

}  // namespace velqua
