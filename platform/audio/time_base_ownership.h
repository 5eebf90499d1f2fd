// Who runs the ticks of one opening of the tone output: the device, once it
// plays; the silent time base when no device opens, when the wait for one
// runs out, or when a playing device stops asking for samples; nobody once
// closed. Decided by the first to claim, so one time base at a time, never
// two. The times are given (monotonic nanoseconds): the rules run in
// simulated time as well as on the output's threads, and every step is one
// atomic change, without a lock, so that the audio callback may take part.
#pragma once

#include <atomic>
#include <cstdint>

namespace velqua {

class TimeBaseOwnership {
 public:
  enum class Owner : int { Pending, Device, Silent, Closed };

  // From the moment the ticks are wanted, a device that has not opened
  // within this time leaves them to the silent time base.
  static constexpr std::int64_t kDeviceWaitNanoseconds = 1'000'000'000;
  // A device that has asked for no samples for this long has stalled (a
  // stopped sound server); the silent time base takes the ticks over, so
  // that the music, and what waits on it, goes on. A loaded machine delays
  // a callback by tens of milliseconds, and a sound server that works in
  // large blocks (an idle null sink) asks for samples every two seconds at
  // worst.
  static constexpr std::int64_t kStallNanoseconds = 4'000'000'000;

  // What the watching side (the silent time base's thread) does next.
  enum class Watch : std::uint8_t {
    Wait,       // until NextLook, or until woken
    RunSilent,  // the silent time base has the ticks from now on
    Stop,       // closed: nothing more to run
  };

  Owner owner() const noexcept { return owner_.load(); }

  // The ticks are wanted from now on (the first Wake or AwaitTick); the
  // wait for the device starts. False when they were wanted already.
  bool WantTicks(std::int64_t now) noexcept;
  bool ticksWanted() const noexcept { return wantedAt_.load() >= 0; }

  // The device opened at now and is ready to play: true when it has the
  // ticks; false when they are decided otherwise (it should be let go).
  bool ClaimForDevice(std::int64_t now) noexcept;
  // No device can play: the silent time base has the ticks, unless decided.
  void NoDevice() noexcept;
  // The device asked for samples at now.
  void DeviceCalled(std::int64_t now) noexcept { lastCall_.store(now, std::memory_order_relaxed); }
  // The output closes: nobody runs the ticks any more.
  void Close() noexcept { owner_.store(Owner::Closed); }

  // What the watching side does at now: the wait for the device ran out,
  // the playing device stalled, or nothing yet.
  Watch Look(std::int64_t now) noexcept;
  // When the watching side should look again, unless woken before: -1 for
  // not until woken (the ticks are not wanted yet).
  std::int64_t NextLook() const noexcept;

 private:
  bool Claim(Owner from, Owner to) noexcept;

  std::atomic<Owner> owner_{Owner::Pending};
  std::atomic<std::int64_t> wantedAt_{-1};
  std::atomic<std::int64_t> lastCall_{0};
};

}  // namespace velqua
