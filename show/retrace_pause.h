// The show's animation clock: a wait counted in scan-line ends of a VGA
// text display, (n + 1) x 25 of them for n >= 1, kept here as time.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace velqua {

// Mean interval between scan-line ends of 80 x 25 colour text on VGA.
inline constexpr double kScanLineEndSeconds = 35.670e-6;

std::int64_t RetracePauseNanoseconds(std::uint16_t n);

// Consecutive pauses are laid on absolute deadlines, so that their lengths
// do not add up the lateness of each wake-up.
class RetracePacer {
 public:
  explicit RetracePacer(Clock& clock) : clock_(clock) {}
  void RetracePause(std::uint16_t n);

 private:
  Clock& clock_;
  std::int64_t lastDeadline_ = 0;
};

}  // namespace velqua
