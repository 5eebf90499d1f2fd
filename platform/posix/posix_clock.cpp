#include "platform/posix/posix_clock.h"

#include <time.h>

#include "platform/posix/monotonic_sleep.h"

namespace velqua {

std::int64_t MonotonicNowNanoseconds() {
  return MonotonicClockNanoseconds();
}

// localtime_r need not read the time zone itself.
PosixClock::PosixClock() {
  tzset();
}

TimeOfDay PosixClock::LocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  const time_t seconds = now.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) {
    return {};
  }
  // A leap second (tm_sec 60) counts as the last second of its minute.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return {local.tm_hour, local.tm_min, second, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void PosixClock::SleepUntil(std::int64_t deadlineNanoseconds) {
  SleepUntilMonotonic(deadlineNanoseconds);
}

}  // namespace velqua
