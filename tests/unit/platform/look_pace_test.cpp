// The pace of the looks at the input, on the simulated machine: bursts of
// looks, a wait at the end of each burst that input cuts short, and the
// sampling loop of a whole show held to that pace.
#include "platform/look_pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/unit/show/show_rig.h"

namespace velqua {
namespace {

constexpr std::int64_t kMillisecond = 1'000'000;

// The pacer alone, on the times the test gives: the look that ends a
// burst, and what its end waits until, to the nanosecond.
TEST(LookPace, TheEndOfABurstWaitsUntilItsDeadlineOrTheInput) {
  LookPacer pacer;
  for (int look = 1; look < kLooksPerBurst; ++look) {
    EXPECT_FALSE(pacer.Count()) << look;
  }
  EXPECT_TRUE(pacer.Count());
  EXPECT_EQ(pacer.WaitUntil(0, std::nullopt), std::nullopt);  // the first burst
  pacer.StartBurst(100 * kMillisecond);
  const std::int64_t deadline = 110 * kMillisecond;
  ASSERT_EQ(pacer.Deadline(), deadline);
  struct Case {
    const char* name;
    std::int64_t now;
    std::optional<std::int64_t> input;
    std::optional<std::int64_t> until;
  };
  const Case cases[] = {
      {"at the burst's start", 100 * kMillisecond, std::nullopt, deadline},
      {"a nanosecond short of the deadline", deadline - 1, std::nullopt, deadline},
      {"at the deadline", deadline, std::nullopt, std::nullopt},
      {"past it (a long step)", deadline + 1, std::nullopt, std::nullopt},
      {"input there already", 100 * kMillisecond, kInputWaiting, std::nullopt},
      {"input come by now", 105 * kMillisecond, 105 * kMillisecond, std::nullopt},
      {"input a nanosecond from now", 105 * kMillisecond, 105 * kMillisecond + 1,
       105 * kMillisecond + 1},
      {"input due at the deadline", 105 * kMillisecond, deadline, deadline},
      {"input due after it", 105 * kMillisecond, deadline + 1, deadline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pacer.WaitUntil(c.now, c.input), c.until);
  }
}

// Look waits only at a burst's end, at most once, and starts the next
// burst at the time after the wait.
TEST(LookPace, ALookWaitsOnlyAtTheEndOfABurst) {
  LookPacer pacer;
  std::int64_t now = 0;
  std::vector<std::int64_t> waits;
  const auto look = [&](std::optional<std::int64_t> input) {
    return pacer.Look([&now] { return now; }, input,
                      [&](std::int64_t until) {
                        waits.push_back(until);
                        now = until;
                      });
  };
  int ended = 0;
  for (int i = 0; i < 3 * kLooksPerBurst; ++i) {
    now += 1'000;  // 0.5 ms a burst
    ended += look(std::nullopt) ? 1 : 0;
  }
  EXPECT_EQ(ended, 3);
  // The first burst waits for nothing; each later one for the rest of its
  // period from the time the burst before it ended.
  EXPECT_EQ(waits, (std::vector<std::int64_t>{10'500'000, 20'500'000}));
  for (int i = 1; i < kLooksPerBurst; ++i) {
    EXPECT_FALSE(look(std::nullopt));
  }
  EXPECT_TRUE(look(now + 1));  // input a nanosecond away cuts the wait short
  EXPECT_EQ(waits.back(), 20'500'001);
  EXPECT_EQ(now, 20'500'001);
  EXPECT_EQ(pacer.Deadline(), 30'500'001);
}

struct PaceCase {
  const char* name;
  std::int64_t lookNanoseconds;  // what one look costs
  int looks;
  std::optional<std::int64_t> stepAtLook;  // a long step (a dance) after this look
  std::int64_t expectedNanoseconds;        // simulated time after the looks
  int expectedWaits;
};

TEST(LookPace, LooksComeInBurstsThatEachHoldTheirPeriod) {
  static_assert(kLooksPerBurst == 500 && kBurstNanoseconds == 10 * kMillisecond);
  const PaceCase cases[] = {
      // The first burst began before anyone looked: nothing to wait out.
      {"one burst of free looks", 0, 500, std::nullopt, 0, 0},
      {"four bursts of free looks", 0, 2000, std::nullopt, 30 * kMillisecond, 3},
      {"a look short of the next burst's end", 0, 999, std::nullopt, 0, 0},
      {"looks that cost their share fill the period", 20'000, 2000, std::nullopt, 40 * kMillisecond,
       0},
      {"slow looks never wait", 50'000, 1500, std::nullopt, 75 * kMillisecond, 0},
      {"looks at twice the pace wait half of each period", 10'000, 1500, std::nullopt,
       25 * kMillisecond, 2},
      // A dance inside a burst: its end is past the period, the burst ends
      // with no wait and the next one starts from there.
      {"a long step inside a burst", 0, 1000, 700, 1'000 * kMillisecond, 0},
      {"and the burst after it waits again", 0, 1500, 700, 1'010 * kMillisecond, 1},
  };
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine;
    machine.keyboard.pollNanoseconds = c.lookNanoseconds;
    for (int look = 1; look <= c.looks; ++look) {
      EXPECT_FALSE(machine.keyboard.TakeKey());
      if (c.stepAtLook && look == *c.stepAtLook) {
        machine.clock.SleepUntil(machine.now + 1'000 * kMillisecond);
      }
    }
    EXPECT_EQ(machine.now, c.expectedNanoseconds);
    EXPECT_EQ(machine.keyboard.burstWaits, c.expectedWaits);
  }
}

// A key ends the wait the moment it comes, and the look that waited takes
// it: a key is seen at the first look after it arrives.
TEST(LookPace, AKeyCutsTheWaitShortAndIsTakenAtOnce) {
  const std::int64_t arrivals[] = {0, 1, 10 * kMillisecond, 15 * kMillisecond,
                                   25 * kMillisecond - 1};
  for (const std::int64_t arrival : arrivals) {
    SCOPED_TRACE(arrival);
    SimulatedMachine machine;
    machine.keyboard.pollNanoseconds = 0;
    machine.keyboard.Script(arrival, PcKey{'q', 16});
    std::optional<PcKey> key;
    int looks = 0;
    while (!key && looks < 10'000) {
      key = machine.keyboard.TakeKey();
      looks++;
    }
    EXPECT_EQ(key, (PcKey{'q', 16}));
    EXPECT_EQ(machine.now, arrival);
  }
}

// A redirected input with no byte yet is paced the same way, and its byte
// or its end cuts the wait short.
TEST(LookPace, ASilentPipeIsPacedAndItsByteCutsTheWaitShort) {
  SimulatedMachine machine;
  machine.streams.ScriptInput(15 * kMillisecond, "k");
  machine.streams.inputEndsAt = 1'000 * kMillisecond;
  InputLook look;
  while ((look = machine.streams.ReadInputByte()).kind == InputLook::Kind::Nothing) {
  }
  EXPECT_EQ(look, (InputLook{InputLook::Kind::Byte, 'k'}));
  EXPECT_EQ(machine.now, 15 * kMillisecond);
  EXPECT_EQ(machine.streams.inputLooks, 1500);  // the third burst's end
  while ((look = machine.streams.ReadInputByte()).kind == InputLook::Kind::Nothing) {
  }
  EXPECT_EQ(look.kind, InputLook::Kind::End);
  EXPECT_EQ(machine.now, 1'000 * kMillisecond);
}

// With no figure to dance, the show does nothing but probe until its tune
// ends: it probes at the pace of the looks, 50 passes a millisecond, and no
// faster however cheap a pass is.
TEST(LookPace, TheSamplingLoopRunsAtThePaceOfTheLooks) {
  ShowRig rig(Picture{}.Set(5, 10, '*').File());
  rig.machine.streams.outputIsConsole = false;
  rig.machine.keyboard.pollNanoseconds = 100;
  EXPECT_EQ(rig.Run(), 0);
  const double seconds = static_cast<double>(rig.machine.now) * 1e-9;
  const double perSecond = rig.machine.keyboard.polls / seconds;
  EXPECT_GT(seconds, 20.0);  // the whole tune
  EXPECT_NEAR(perSecond, 50'000.0, 500.0);
}

}  // namespace
}  // namespace velqua
