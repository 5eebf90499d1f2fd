// Time of day and the monotonic clock the show waits on.
#pragma once

#include <cstdint>

namespace velqua {

struct TimeOfDay {
  int hours = 0;  // 0-23
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay LocalTime() = 0;
  virtual std::int64_t MonotonicNanoseconds() = 0;
  // Blocks the calling thread (and only it) until the monotonic clock has
  // reached the deadline.
  virtual void SleepUntil(std::int64_t deadlineNanoseconds) = 0;
};

}  // namespace velqua
