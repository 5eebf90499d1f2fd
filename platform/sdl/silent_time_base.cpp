#include "platform/sdl/silent_time_base.h"

#include <chrono>

namespace velqua {

namespace {

// Ticks run together on one wake-up: 41.2 ms. Nothing sounds, so running a
// tick a little late changes only when the music-low event is seen, by far
// less than the show's own pauses (0.18 s) delay its handler. A wake-up
// costs 25-80 us of CPU on a virtual machine: every tick would cost some
// 3 % of a core, every 6 ticks (as often as the device calls back) 0.3 %,
// every 24 under 0.1 %.
constexpr std::int64_t kTicksPerWake = 24;
// Further behind than this (the process was stopped, the machine suspended)
// the time base starts afresh instead of running the missed ticks at once,
// which would rush through the music.
constexpr std::int64_t kMaxLagNanoseconds = 100'000'000;

// Nanoseconds from the time base's start to the start of its tick T:
// ceil(T x 2048 x 10^9 / 1193180).
std::int64_t TickOffsetNanoseconds(std::int64_t tick) {
  const std::int64_t numerator = tick * kTickNumerator * 1'000'000'000;
  return (numerator + kTickDenominator - 1) / kTickDenominator;
}

// The steady clock is the one the waits below sleep on, so deadlines and
// readings are of one clock.
std::int64_t MonotonicClockNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void SilentTimeBase::Run() {
  std::int64_t origin = MonotonicClockNanoseconds();
  std::int64_t nextTick = 1;
  std::int64_t ticksThisWake = kTicksPerWake;
  for (;;) {
    const Slept slept = SleepUntil(origin + TickOffsetNanoseconds(nextTick + ticksThisWake - 1));
    if (slept == Slept::Stopped) {
      return;
    }
    // Someone waits for a tick (room in the queue): the next one runs when
    // it is due, not at the end of the batch.
    ticksThisWake = slept == Slept::Woken ? 1 : kTicksPerWake;
    if (slept == Slept::Woken) {
      continue;
    }
    const std::int64_t now = MonotonicClockNanoseconds();
    if (now - (origin + TickOffsetNanoseconds(nextTick)) > kMaxLagNanoseconds) {
      origin = now - TickOffsetNanoseconds(nextTick);
    }
    bool idle = false;
    bool ran = false;
    while (!idle && origin + TickOffsetNanoseconds(nextTick) <= now) {
      idle = !client_.Tick().running;
      ran = true;
      ++nextTick;
    }
    if (ran) {
      signal_.Advance();
    }
    if (idle) {
      if (!AwaitWake()) {
        return;
      }
      origin = MonotonicClockNanoseconds();
      nextTick = 1;
    }
  }
}

void SilentTimeBase::Wake() {
  const std::lock_guard lock(mutex_);
  wakeRequested_ = true;
  changed_.notify_all();
}

void SilentTimeBase::Stop() {
  const std::lock_guard lock(mutex_);
  stopRequested_ = true;
  changed_.notify_all();
}

bool SilentTimeBase::AwaitWake() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return wakeRequested_ || stopRequested_; });
  wakeRequested_ = false;
  return !stopRequested_;
}

// The condition variable waits on the steady clock, which is the monotonic
// clock, to the absolute deadline: no drift, and a Stop or a Wake ends the
// wait at once rather than at the end of the batch.
SilentTimeBase::Slept SilentTimeBase::SleepUntil(std::int64_t monotonicNanoseconds) {
  const std::chrono::steady_clock::time_point deadline{
      std::chrono::nanoseconds(monotonicNanoseconds)};
  std::unique_lock lock(mutex_);
  // A wake that came while ticking is spent: the ticks are running.
  wakeRequested_ = false;
  changed_.wait_until(lock, deadline, [this] { return stopRequested_ || wakeRequested_; });
  if (stopRequested_) {
    return Slept::Stopped;
  }
  return wakeRequested_ ? Slept::Woken : Slept::Due;
}

}  // namespace velqua
