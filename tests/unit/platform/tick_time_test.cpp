// The start of a tick on every clock the program keeps: exact against wide
// arithmetic, for small counts, around the 2048 s periods and far beyond
// the point where a plain product overflows 64 bits (some 4.5 M ticks on
// the nanosecond clock, two hours of play).
#include "platform/tick_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velqua {
namespace {

__extension__ typedef __int128 Wide;

std::int64_t WideTickStart(std::int64_t tick, std::int64_t unitsPerSecond) {
  const Wide numerator = Wide{tick} * kTickNumerator * unitsPerSecond;
  return static_cast<std::int64_t>((numerator + kTickDenominator - 1) / kTickDenominator);
}

const std::vector<std::int64_t> kTicks = {0,
                                          1,
                                          2,
                                          582,
                                          583,
                                          4'000'000,
                                          4'503'599,
                                          4'503'600,
                                          5'000'000,
                                          kTickDenominator - 1,
                                          kTickDenominator,
                                          kTickDenominator + 1,
                                          1000 * kTickDenominator + 1,
                                          123'456'789'012LL};

const std::vector<std::int64_t> kClocks = {1'000'000'000, 48'000, 44'100, 1'000};

TEST(TickTime, StartsAreExactOnEveryClock) {
  for (const std::int64_t units : kClocks) {
    for (const std::int64_t tick : kTicks) {
      EXPECT_EQ(TickStart(tick, units), WideTickStart(tick, units))
          << "tick " << tick << " at " << units << " a second";
    }
  }
  EXPECT_EQ(TickStartNanoseconds(1), 1'716'422);  // 2048 / 1193180 s, rounded up
  EXPECT_EQ(TickStart(kTickDenominator, 48'000), 2048 * 48'000);
}

TEST(TickTime, LastTickStartedIsTheInverse) {
  for (const std::int64_t units : kClocks) {
    for (const std::int64_t tick : kTicks) {
      if (tick == 0) {
        continue;
      }
      const std::int64_t start = TickStart(tick, units);
      EXPECT_EQ(LastTickStarted(start, units), tick) << tick << " at " << units;
      EXPECT_EQ(LastTickStarted(start - 1, units), tick - 1) << tick << " at " << units;
    }
  }
  EXPECT_EQ(LastTickStartedBy(0), 0);
  EXPECT_EQ(LastTickStartedBy(-5), 0);
  EXPECT_EQ(LastTickStartedBy(TickStartNanoseconds(5'000'000)), 5'000'000);
}

}  // namespace
}  // namespace velqua
