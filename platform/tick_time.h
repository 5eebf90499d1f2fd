// When a tick of the music time base starts, on any clock: exact for any
// tick count, on every clock of the program (nanoseconds, samples).
#pragma once

#include <cstdint>

#include "platform/tone_output.h"

namespace velqua {

// The start of tick T after tick 0, in units of 1 / unitsPerSecond s,
// rounded up: ceil(T x 2048 x unitsPerSecond / 1193180). Whole periods of
// 1193180 ticks are exactly 2048 s; only the remainder is multiplied, so the
// product stays within 64 bits for any tick count that fits one (for
// nanoseconds, some 3 x 10^8 years of ticks).
constexpr std::int64_t TickStart(std::int64_t tick, std::int64_t unitsPerSecond) {
  const std::int64_t periodUnits = kTickNumerator * unitsPerSecond;
  const std::int64_t periods = tick / kTickDenominator;
  const std::int64_t rest = tick % kTickDenominator * periodUnits;
  return periods * periodUnits + (rest + kTickDenominator - 1) / kTickDenominator;
}

constexpr std::int64_t TickStartNanoseconds(std::int64_t tick) {
  return TickStart(tick, 1'000'000'000);
}

// The last tick that has started by the time: the largest T with
// TickStart(T) <= units (0 for times before tick 1).
constexpr std::int64_t LastTickStarted(std::int64_t units, std::int64_t unitsPerSecond) {
  if (units <= 0) {
    return 0;
  }
  // Whole periods first, then an estimate from below within the period
  // (a tick is a little under 2048 / 1193180 of a second), then on.
  const std::int64_t periodUnits = kTickNumerator * unitsPerSecond;
  const std::int64_t periods = units / periodUnits;
  const std::int64_t rest = units % periodUnits;
  std::int64_t tick = periods * kTickDenominator + rest / (periodUnits / kTickDenominator + 1);
  while (TickStart(tick + 1, unitsPerSecond) <= units) {
    ++tick;
  }
  return tick;
}

constexpr std::int64_t LastTickStartedBy(std::int64_t nanoseconds) {
  return LastTickStarted(nanoseconds, 1'000'000'000);
}

}  // namespace velqua
