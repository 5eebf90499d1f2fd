// The pace of a program that looks at its input in a loop with no delay of
// its own (the show's sampling loop): looks come in bursts that cost no
// system call, and the end of each burst waits out the rest of its period
// unless input comes first. A burst's looks run at the speed of the loop;
// the waits only cap the rate, so that a loop which never finds anything to
// do neither spins a processor nor wakes up more than 100 times a second.
// A look after a long step (a figure's dance) ends no burst early: the
// burst is past its period and its end waits for nothing.
#pragma once

#include <cstdint>

namespace velqua {

// 500 looks per 10 ms: at most 50,000 a second. With one figure among the
// 1,920 probed cells a dance follows the last one some 40 ms later on
// average; with the bundled picture's 18 usually within one burst.
inline constexpr int kLooksPerBurst = 500;
inline constexpr std::int64_t kBurstNanoseconds = 10'000'000;
// What one look costs on a machine whose looks fill their burst's period:
// the simulated shows' looks, which the page's follow.
inline constexpr std::int64_t kLookNanoseconds = kBurstNanoseconds / kLooksPerBurst;

class LookPacer {
 public:
  // Counts a look; true when it ends a burst. The caller then waits until
  // Deadline() or input, whichever comes first, and calls StartBurst with
  // the monotonic time after the wait. The first burst has no period to
  // wait out: it began before anyone looked.
  bool Count() { return ++looks_ >= kLooksPerBurst; }
  std::int64_t Deadline() const { return burstStart_ + kBurstNanoseconds; }
  void StartBurst(std::int64_t nowNanoseconds) {
    looks_ = 0;
    burstStart_ = nowNanoseconds;
  }

 private:
  int looks_ = 0;
  std::int64_t burstStart_ = -kBurstNanoseconds;
};

}  // namespace velqua
