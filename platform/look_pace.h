// The pace of a program that looks at its input in a loop with no delay of
// its own (the show's sampling loop): looks come in bursts that cost no
// system call, and the end of each burst waits out the rest of its period
// unless input comes first. A burst's looks run at the speed of the loop;
// the waits only cap the rate, so that a loop which never finds anything to
// do neither spins a processor nor wakes up more than 100 times a second.
// A look after a long step (a figure's dance) ends no burst early: the
// burst is past its period and its end waits for nothing.
//
// Decided here alone, on times the caller gives: every keyboard and input
// stream of the program (a terminal's, a pipe's, the simulated machine's)
// keeps this pace by calling Look, and only says how it waits and what
// time it is.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace velqua {

// 500 looks per 10 ms: at most 50,000 a second. With one figure among the
// 1,920 probed cells a dance follows the last one some 40 ms later on
// average; with the bundled picture's 18 usually within one burst.
inline constexpr int kLooksPerBurst = 500;
inline constexpr std::int64_t kBurstNanoseconds = 10'000'000;
// What one look costs on a machine whose looks fill their burst's period:
// the simulated shows' looks, which the page's follow.
inline constexpr std::int64_t kLookNanoseconds = kBurstNanoseconds / kLooksPerBurst;

// For Look's input: input is there already.
inline constexpr std::int64_t kInputWaiting = std::numeric_limits<std::int64_t>::min();

class LookPacer {
 public:
  // Counts a look; true when it ends a burst. The caller then waits until
  // WaitUntil's time or input, whichever comes first, and calls StartBurst
  // with the time after the wait. The first burst has no period to wait
  // out: it began before anyone looked.
  bool Count() { return ++looks_ >= kLooksPerBurst; }
  std::int64_t Deadline() const { return burstStart_ + kBurstNanoseconds; }
  void StartBurst(std::int64_t nowNanoseconds) {
    looks_ = 0;
    burstStart_ = nowNanoseconds;
  }

  // What the end of a burst waits until at the time: the burst's deadline,
  // or the arrival of input known to come before it (input: when it comes,
  // kInputWaiting when it is there, nothing when nobody knows). Nothing
  // when there is nothing to wait for: the period is over, or the input
  // has come.
  std::optional<std::int64_t> WaitUntil(std::int64_t nowNanoseconds,
                                        std::optional<std::int64_t> input) const {
    std::int64_t until = Deadline();
    if (input && *input < until) {
      until = *input;
    }
    if (until <= nowNanoseconds) {
      return std::nullopt;
    }
    return until;
  }

  // One look, held to the pace: inside a burst nothing happens; at its end
  // wait(until) is called when the rest of the period is to be waited out
  // (cut short by input, as the caller's wait is), and the next burst
  // starts at now() after it. True when the look ended a burst.
  template <typename Now, typename Wait>
  bool Look(Now now, std::optional<std::int64_t> input, Wait wait) {
    if (!Count()) {
      return false;
    }
    if (const auto until = WaitUntil(now(), input)) {
      wait(*until);
    }
    StartBurst(now());
    return true;
  }

 private:
  int looks_ = 0;
  std::int64_t burstStart_ = -kBurstNanoseconds;
};

}  // namespace velqua
