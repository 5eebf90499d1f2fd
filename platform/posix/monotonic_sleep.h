// Sleeping to an absolute deadline on the monotonic clock, so that a run of
// waits never adds up the lateness of each wake-up. Shared by the show's
// clock and the silent time base of the music.
#pragma once

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace velqua {

inline std::int64_t MonotonicClockNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Returns once CLOCK_MONOTONIC has reached the deadline; signals do not cut
// the wait short.
inline void SleepUntilMonotonic(std::int64_t deadlineNanoseconds) {
  if (deadlineNanoseconds < 0) {
    return;
  }
#if defined(__APPLE__)
  // No absolute sleep there: sleep what remains, measured afresh after every
  // wake against the same deadline.
  for (std::int64_t now = MonotonicClockNanoseconds(); now < deadlineNanoseconds;
       now = MonotonicClockNanoseconds()) {
    const std::int64_t remaining = deadlineNanoseconds - now;
    const timespec pause{static_cast<time_t>(remaining / 1'000'000'000),
                         static_cast<long>(remaining % 1'000'000'000)};
    nanosleep(&pause, nullptr);
  }
#else
  const timespec deadline{static_cast<time_t>(deadlineNanoseconds / 1'000'000'000),
                          static_cast<long>(deadlineNanoseconds % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
#endif
}

}  // namespace velqua
