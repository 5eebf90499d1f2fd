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
// follows the previous one with nothing but drawing in between starts where
// that one was due to end, not where its wake-up came, so a run of pauses
// keeps the pace of the display it stands for however late each wake-up is.
// A pause after other work (the probes between two animations) starts from
// its own call. Blocks only the calling thread.
class RetracePacer {
 public:
  explicit RetracePacer(Clock& clock) : clock_(clock) {}
  void RetracePause(std::uint16_t n);

  // The most a wake-up may be late and the next pause still make up for it.
  static constexpr std::int64_t kCarryNanoseconds = 20'000'000;
  // The most time between a wake-up and the next pause that is still the
  // drawing of a frame rather than other work.
  static constexpr std::int64_t kDrawingNanoseconds = 2'000'000;

 private:
  Clock& clock_;
  std::optional<std::int64_t> lastDeadline_;
  std::int64_t lastWake_ = 0;
};

}  // namespace velqua
