// The sound's threads read and wait on one clock, the steady clock (the
// monotonic clock), as nanoseconds: the numbers the tune's clock and the
// time base's ownership take.
#pragma once

#include <chrono>
#include <cstdint>

namespace velqua {

inline std::int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline std::chrono::steady_clock::time_point SteadyAt(std::int64_t nanoseconds) {
  return std::chrono::steady_clock::time_point{std::chrono::nanoseconds(nanoseconds)};
}

}  // namespace velqua
