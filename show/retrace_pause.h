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

// Waits on the monotonic clock against absolute deadlines. Within a run of
// pauses (the frames of one animation) a pause that follows the previous one
// with nothing but drawing in between starts where that one was due to end,
// not where its wake-up came, so the run keeps the pace of the display it
// stands for however late each wake-up is. The first pause of a run, and a
// pause after other work, starts from its own call: the time spent between
// two animations is never taken from the next one's pause. Blocks only the
// calling thread.
class RetracePacer {
 public:
  explicit RetracePacer(Clock& clock) : clock_(clock) {}
  void RetracePause(std::uint16_t n);
  // The next pause begins a new run and lasts its whole time from its call.
  void BeginRun() { lastDeadline_.reset(); }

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
