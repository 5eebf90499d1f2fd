// The show's animation clock: a wait counted in scan-line ends of a VGA
// text display, (n + 1) x 25 of them for n >= 1, kept here as time.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"

namespace velqua {

// Mean interval between scan-line ends of 80 x 25 colour text on VGA
// (1 / 28,035 s): 31.469 kHz lines, of which the 49 blank lines of each
// frame end no visible line.
inline constexpr std::int64_t kScanLineEndNanoseconds = 35'670;
inline constexpr std::int64_t kLinesPerBatch = 25;

// (n + 1) batches of 25 line ends for n >= 1; nothing at all for 0.
constexpr std::int64_t RetracePauseNanoseconds(std::uint16_t n) {
  if (n == 0) {
    return 0;
  }
  return (std::int64_t{n} + 1) * kLinesPerBatch * kScanLineEndNanoseconds;
}

// Waits on the monotonic clock against absolute deadlines. A pause that
// follows the previous one closely starts where that one was due to end,
// not where its wake-up came, so a run of pauses keeps the pace of the
// display it stands for however late each wake-up is. Blocks only the
// calling thread.
class RetracePacer {
 public:
  explicit RetracePacer(Clock& clock) : clock_(clock) {}
  void RetracePause(std::uint16_t n);

  // How far behind its last deadline a pause may begin and still continue
  // from it: a late wake-up plus the drawing of one frame.
  static constexpr std::int64_t kCarryNanoseconds = 20'000'000;

 private:
  Clock& clock_;
  std::optional<std::int64_t> lastDeadline_;
};

}  // namespace velqua
