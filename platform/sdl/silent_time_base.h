// The music time base without a device: the ticks run, rendering nothing, on
// the calling thread with absolute deadlines on the monotonic clock, so that
// they keep their rate over any length and never drift. Relative sleeps
// would drift by several per cent.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/audio/tick_signal.h"
#include "platform/tone_output.h"

namespace velqua {

class SilentTimeBase {
 public:
  SilentTimeBase(TickClient& client, TickSignal& signal) : client_(client), signal_(signal) {}

  // Runs the ticks until Stop. It wakes every few ticks and runs those that
  // are due, and after a Wake at the next tick; after a tick that found the
  // tick process off it sleeps until Wake, and its ticks then start one tick
  // after the wake-up.
  void Run();
  // From any other thread.
  void Wake();
  void Stop();

 private:
  // Waits until Wake or Stop; false on Stop.
  bool AwaitWake();
  enum class Slept : std::uint8_t { Due, Woken, Stopped };
  // Sleeps until the monotonic time, a Wake or Stop.
  Slept SleepUntil(std::int64_t monotonicNanoseconds);

  TickClient& client_;
  TickSignal& signal_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wakeRequested_ = false;
  bool stopRequested_ = false;
};

}  // namespace velqua
