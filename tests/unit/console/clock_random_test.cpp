/*
 * Pins the random generator and the seconds since midnight to exact values. The generator keeps
 * its place in randomState, 24 bits wide: SeedRandom replaces part of it, and the selector given
 * to NextRandom decides whether the sequence steps on, repeats or starts anew before the state is
 * returned as a fraction of 2^24.
 */
#include <gtest/gtest.h>

#include "tests/unit/console/console_rig.h"

namespace velqua {
namespace {

// A 24-bit state fits a float's significand and the divisor is 2^24, so the quotient is exact and
// can be compared with EXPECT_EQ.
constexpr float Over24(std::uint32_t state) {
  return static_cast<float>(state) / 16777216.0f;
}

TEST(RandomGenerator, UnseededSequenceStartsWithTheKnownValues) {
  RandomGenerator random;
  EXPECT_EQ(random.randomState, 0x050000u);
  EXPECT_EQ(random.NextRandom(1.0f), Over24(11837123));
  EXPECT_EQ(random.NextRandom(1.0f), Over24(8949370));
  EXPECT_EQ(random.NextRandom(1.0f), Over24(9722709));
}

TEST(RandomGenerator, SeedSetsBitsEightToTwentyThree) {
  struct Case {
    double seed;
    std::uint32_t state;
    std::uint32_t next;
  };
  // The two words in the high half of the second pattern, 40E5h and 1810h, combine to 58F5h, which
  // lands in bits 8 to 23.
  const Case cases[] = {
      {0.0, 0x000000, 12820163}, {43200.5, 0x58F500, 13418435},  // pattern 40E5181000000000h
  };
  for (const Case& c : cases) {
    RandomGenerator random;
    random.SeedRandom(c.seed);
    EXPECT_EQ(random.randomState, c.state) << c.seed;
    EXPECT_EQ(random.NextRandom(1.0f), Over24(c.next)) << c.seed;
  }
}

TEST(RandomGenerator, SeedKeepsTheLowByteAndIgnoresTheLowHalfOfThePattern) {
  RandomGenerator random;
  // The low byte ABh must outlive both seeds. The second pattern is that of 43200.5 with its low
  // half set to ones, and it must give the same 58F5h.
  random.randomState = 0x1234AB;
  random.SeedRandom(0.0);
  EXPECT_EQ(random.randomState, 0x0000ABu);
  random.SeedRandom(std::bit_cast<double>(std::uint64_t{0x40E51810FFFFFFFF}));
  EXPECT_EQ(random.randomState, 0x58F5ABu);
}

TEST(RandomGenerator, SelectorZeroRepeatsAndNegativeStartsItsOwnSequence) {
  RandomGenerator random;
  const float first = random.NextRandom(1.0f);
  EXPECT_EQ(random.NextRandom(0.0f), first);
  EXPECT_EQ(random.NextRandom(1e-41f), first) << "a denormal that small counts as zero";
  // The restart may not depend on how far the sequence had gone, so it is tried at once and after
  // seven steps.
  for (const int warmUp : {0, 7}) {
    RandomGenerator other;
    for (int i = 0; i < warmUp; ++i) {
      other.NextRandom(1.0f);
    }
    EXPECT_EQ(other.NextRandom(-1.0f), Over24(3758214)) << warmUp;
    EXPECT_EQ(other.NextRandom(1.0f), Over24(601393)) << "the sequence goes on from there";
  }
}

// The new state is the pattern's low 24 bits plus its top 8 bits, carries
// included, before the step.
TEST(RandomGenerator, NegativeSelectorStateComesFromItsPattern) {
  struct Case {
    std::uint32_t pattern;
    std::uint32_t next;
  };
  const Case cases[] = {
      {0xBF800000, 3758214},   // -1.0: 8000BFh
      {0xBF800001, 3579011},   // 800001h + BFh = 8000C0h
      {0xC0000000, 11967619},  // -2.0: C0h
      {0xBFFFFFFF, 12326025},  // FFFFFFh + BFh wraps to BEh
  };
  for (const Case& c : cases) {
    RandomGenerator random;
    // One plain step first moves the state off its start, so that the result must come from the
    // selector's pattern alone.
    random.NextRandom(1.0f);
    EXPECT_EQ(random.NextRandom(std::bit_cast<float>(c.pattern)), Over24(c.next)) << c.pattern;
  }
}

// The period of a generator modulo 2^24 is a power of two: it is the full
// 2^24 exactly when the start comes back after 2^24 steps and not after 2^23.
TEST(RandomGenerator, RecurrenceHasTheFullPeriod) {
  RandomGenerator random;
  for (std::uint32_t i = 0; i < (1u << 23); ++i) {
    random.NextRandom(1.0f);
  }
  // Any shorter power of two divides 2^23 and would have brought the start back by now.
  EXPECT_NE(random.randomState, 0x050000u);
  for (std::uint32_t i = 0; i < (1u << 23); ++i) {
    random.NextRandom(1.0f);
  }
  EXPECT_EQ(random.randomState, 0x050000u);
}

TEST(RandomGenerator, ValuesStayBelowOne) {
  RandomGenerator random;
  random.randomState = 0xFFFFFF;
  // Selector 0 returns the state without a step, so the largest state gives the largest value,
  // (2^24 - 1) / 2^24.
  EXPECT_EQ(random.NextRandom(0.0f), 1.0f - 0x1p-24f);
}

TEST(SecondsSinceMidnight, TimeOfDayInSingle) {
  struct Case {
    TimeOfDay time;
    float seconds;
  };
  // Singles near 86400 lie 1/128 apart, so 86399.99 becomes 86399 and 127/128, which is
  // 86399.9921875.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0.0f},
      {{23, 59, 59, 99}, 86399.9921875f},
      {{12, 0, 0, 50}, 43200.5f},
      {{0, 0, 1, 1}, 1.01f},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine;
    machine.clock.SetTimeOfDay(c.time);
    EXPECT_EQ(SecondsSinceMidnight(machine.clock), c.seconds)
        << c.time.hours << ":" << c.time.minutes;
  }
}

}  // namespace
}  // namespace velqua
