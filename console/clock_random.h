// Time of day and the seeded pseudo-random generator.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velqua {

// Local time of day in seconds, single precision.
float SecondsSinceMidnight(Clock& clock);

class RandomGenerator {
 public:
  void SeedRandom(double seed);
  float NextRandom(float selector);

  std::uint32_t randomState = 327680;  // 24 bits, 050000h at start
};

}  // namespace velqua
