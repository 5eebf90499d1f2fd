// The music's time base on the page's one thread. No tick can interrupt the
// show there, so every wait of the show, and every look at the keyboard,
// first runs the ticks that are due and then sleeps until the end of the
// wait, or until a tick has been due for a frame's time, whichever comes
// first. What sounds is stamped with
// its tick number and placed by the audio worklet at that tick's exact
// sample, a fixed lead later: a tick that runs a little late is not heard
// late.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/tone_output.h"

namespace velqua {

// How late ticks ran after their due time, in tenths of a millisecond (the
// last bin holds everything from 99.9 ms on).
struct TickLateness {
  static constexpr int kBins = 1000;
  std::array<std::int64_t, kBins> counts{};
  std::int64_t ticks = 0;
  std::int64_t maximumNanoseconds = 0;

  void Add(std::int64_t lateNanoseconds);
  // The lateness that `fraction` (0-1) of the ticks did not exceed, in ns,
  // to the bin's 0.1 ms.
  std::int64_t QuantileNanoseconds(double fraction) const;
};

class WebTimeBase {
 public:
  // Tick 0 is due now.
  void Open(TickClient& client);
  void Close();
  bool open() const { return client_ != nullptr; }

  // Runs, in order, every tick that is due by now.
  void RunDueTicks();

  // Runs the due ticks and hands the thread to the browser until the
  // deadline, or until `done` holds; at least once round the browser's
  // event loop either way.
  void WaitUntil(std::int64_t deadlineNanoseconds, const std::function<bool()>& done);

  // Until at least one further tick has run (at once when closed).
  void AwaitTick();

  // The show's own time: the page's clock without the lateness of the
  // page's wake-ups, as in the simulated show, where a wait ends at its
  // deadline and each look at the keyboard takes its time. A wake-up up to
  // kLateWakeNanoseconds late counts as on time; past that the show did
  // something that took longer, and its time is the page's clock again.
  static constexpr std::int64_t kLateWakeNanoseconds = 20'000'000;
  std::int64_t ShowNow();
  // The show has got to `nanoseconds` (a deadline it waited for, a look).
  void ShowReached(std::int64_t nanoseconds) { showTime_ = std::max(showTime_, nanoseconds); }
  // When the show's time is ahead of the page's clock (looks cost the page
  // next to nothing), waits until the clock has caught up: before the show
  // shows anything or reads the time.
  void PayOwed();

  std::int64_t ticksRun() const { return ticksRun_; }
  const TickLateness& lateness() const { return lateness_; }

 private:
  std::int64_t DueNanoseconds(std::int64_t tick) const;

  TickClient* client_ = nullptr;
  std::int64_t originNanoseconds_ = 0;
  std::int64_t ticksRun_ = 0;  // ticks 0 to ticksRun_ - 1 have run
  int soundingHz_ = 0;
  std::int64_t showTime_ = 0;
  TickLateness lateness_;
};

}  // namespace velqua
