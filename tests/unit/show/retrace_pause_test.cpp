#include "show/retrace_pause.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/simulated/simulated_machine.h"

namespace velqua {
namespace {

constexpr std::int64_t kLineEnd = kScanLineEndNanoseconds;

TEST(RetracePause, CountsBatchesOfTwentyFiveLineEnds) {
  struct Case {
    std::uint16_t n;
    std::int64_t lineEnds;
  };
  const Case cases[] = {{0, 0}, {1, 50}, {2, 75}, {3, 100}, {200, 5025}, {65535, 65536 * 25}};
  for (const Case& c : cases) {
    EXPECT_EQ(RetracePauseNanoseconds(c.n), c.lineEnds * kLineEnd) << "n = " << c.n;
  }
  // The show's pause: 0.1792 s, the VGA figure.
  EXPECT_EQ(RetracePauseNanoseconds(200), 179'241'750);
}

TEST(RetracePause, WaitsOnTheClockOnlyForCountsAboveZero) {
  SimulatedMachine machine;
  RetracePacer pacer(machine.clock);
  machine.AdvanceTo(1'000);
  pacer.RetracePause(0);
  EXPECT_EQ(machine.now, 1'000);
  pacer.RetracePause(1);
  EXPECT_EQ(machine.now, 1'000 + 50 * kLineEnd);
}

// A clock whose wake-ups come late by a fixed amount, as a loaded machine's
// do.
class LateClock final : public Clock {
 public:
  explicit LateClock(std::int64_t lateNanoseconds) : late_(lateNanoseconds) {}
  TimeOfDay LocalTime() override { return {}; }
  std::int64_t MonotonicNanoseconds() override { return now; }
  void SleepUntil(std::int64_t deadline) override {
    deadlines.push_back(deadline);
    now = std::max(now, deadline + late_);
  }

  std::int64_t now = 5'000'000;
  std::vector<std::int64_t> deadlines;

 private:
  std::int64_t late_;
};

TEST(RetracePause, LateWakeUpsDoNotAddUp) {
  LateClock clock(3'000'000);
  RetracePacer pacer(clock);
  const std::int64_t start = clock.now;
  const std::int64_t one = RetracePauseNanoseconds(200);
  for (int i = 0; i < 6; ++i) {
    pacer.RetracePause(200);
  }
  EXPECT_EQ(clock.deadlines.back(), start + 6 * one);
  EXPECT_LE(clock.now - start, 6 * one + 3'000'000);
}

// Between two animations the probes take time of their own: the next pause
// then starts from its call, not from the last deadline; a frame's drawing
// in between does not break the run.
TEST(RetracePause, PauseAfterOtherWorkStartsFromNow) {
  struct Case {
    const char* name;
    std::int64_t late;
    std::int64_t between;
    bool carried;
  };
  const Case cases[] = {
      {"drawing only, on time", 0, 50'000, true},
      {"drawing only, woken late", 3'000'000, 50'000, true},
      {"probes for 3 ms", 0, 3'000'000, false},
      {"woken later than a carry can make up", RetracePacer::kCarryNanoseconds + 1, 0, false},
  };
  const std::int64_t one = RetracePauseNanoseconds(200);
  for (const Case& c : cases) {
    LateClock clock(c.late);
    RetracePacer pacer(clock);
    pacer.RetracePause(200);
    const std::int64_t firstDeadline = clock.deadlines.back();
    clock.now += c.between;
    const std::int64_t called = clock.now;
    pacer.RetracePause(200);
    EXPECT_EQ(clock.deadlines.back(), (c.carried ? firstDeadline : called) + one) << c.name;
  }
}

}  // namespace
}  // namespace velqua
