/*
 * Sleeps to an absolute deadline, then records it and the wake-up for the next call.
 */
#include "show/retrace_pause.h"

namespace velqua {

void RetracePacer::RetracePause(std::uint16_t n) {
  if (n == 0) {
    return;
  }
  const std::int64_t now = clock_.MonotonicNanoseconds();
  std::int64_t start = now;
  // Due at 100 ms, woken at 105, called at 106: this pause counts from 100.
  if (lastDeadline_ && lastWake_ - *lastDeadline_ <= kCarryNanoseconds &&
      now - lastWake_ <= kDrawingNanoseconds) {
    start = *lastDeadline_;
  }
  const std::int64_t deadline = start + RetracePauseNanoseconds(n);
  clock_.SleepUntil(deadline);
  lastDeadline_ = deadline;
  lastWake_ = clock_.MonotonicNanoseconds();
}

}  // namespace velqua
