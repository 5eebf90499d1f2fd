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

inline constexpr std::int64_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// Hundredths of a second since midnight (0 to kHundredthsPerDay - 1) as a
// time of day, and back.
constexpr TimeOfDay TimeOfDayFromHundredths(std::int64_t hundredths) {
  return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                   static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}
constexpr std::int64_t HundredthsOf(TimeOfDay time) {
  return ((std::int64_t{time.hours} * 60 + time.minutes) * 60 + time.seconds) * 100 +
         time.hundredths;
}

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
