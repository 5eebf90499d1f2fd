// The system's clocks: local time of day, CLOCK_MONOTONIC, and sleeping to
// an absolute deadline.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velqua {

std::int64_t MonotonicNowNanoseconds();

class PosixClock final : public Clock {
 public:
  PosixClock();
  TimeOfDay LocalTime() override;
  std::int64_t MonotonicNanoseconds() override { return MonotonicNowNanoseconds(); }
  // clock_nanosleep to the absolute deadline, resumed after any signal.
  void SleepUntil(std::int64_t deadlineNanoseconds) override;
};

}  // namespace velqua
