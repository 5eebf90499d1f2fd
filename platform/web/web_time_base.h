// The music's time base on the page's one thread. No tick can interrupt the
// show there, so every wait of the show, and every look at the keyboard,
// first runs the ticks that are due and then sleeps until the end of the
// wait, or until a tick has been due for a frame's time, whichever comes
// first. What sounds is stamped with
// its tick number and placed by the audio worklet at that tick's exact
// sample, a fixed lead later: a tick that runs a little late is not heard
// late.
#pragma once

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

  std::int64_t ticksRun() const { return ticksRun_; }
  const TickLateness& lateness() const { return lateness_; }

 private:
  std::int64_t DueNanoseconds(std::int64_t tick) const;

  TickClient* client_ = nullptr;
  std::int64_t originNanoseconds_ = 0;
  std::int64_t ticksRun_ = 0;  // ticks 0 to ticksRun_ - 1 have run
  int soundingHz_ = 0;
  TickLateness lateness_;
};

}  // namespace velqua
