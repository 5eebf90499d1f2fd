#include "console/clock_random.h"

#include <bit>

namespace velqua {

namespace {

constexpr std::uint32_t kStateMask = 0xFFFFFF;     // 24 bits of state
constexpr std::uint32_t kMultiplier = 0xFD43FD;    // 16598013
constexpr std::uint32_t kIncrement = 0xC39EC3;     // 12820163
constexpr float kStateScale = 1.0f / 16777216.0f;  // 2^-24, exact

}  // namespace

float SecondsSinceMidnight(Clock& clock) {
  const TimeOfDay time = clock.LocalTime();
  const long double hundredths =
      ((static_cast<long double>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 +
      time.hundredths;
  return static_cast<float>(hundredths / 100);
}

// Only the upper half of the double's pattern counts: its two 16-bit words
// are folded into bits 8-23; bits 0-7 of the state stay.
void RandomGenerator::SeedRandom(double seed) {
  const auto pattern = std::bit_cast<std::uint64_t>(seed);
  const auto high = static_cast<std::uint32_t>(pattern >> 48) & 0xFFFFu;
  const auto next = static_cast<std::uint32_t>(pattern >> 32) & 0xFFFFu;
  randomState = (randomState & 0xFFu) | ((high ^ next) << 8);
}

float RandomGenerator::NextRandom(float selector) {
  const auto pattern = std::bit_cast<std::uint32_t>(selector);
  // Zero (or a denormal that small) repeats the last value.
  if ((pattern >> 16) != 0) {
    if ((pattern & 0x80000000u) != 0) {
      // A negative selector starts a sequence of its own.
      randomState = ((pattern & kStateMask) + (pattern >> 24)) & kStateMask;
    }
    randomState = (randomState * kMultiplier + kIncrement) & kStateMask;
  }
  return static_cast<float>(randomState) * kStateScale;
}

}  // namespace velqua
