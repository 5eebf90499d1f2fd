/*
 * Settles who runs the ticks by compare-and-swap on a single owner value. A claim names the state
 * it expects to leave, so when two threads race out of the same state only one succeeds. Look
 * turns elapsed time into such claims; NextLook gives the moment at which they come due.
 */
#include "platform/audio/time_base_ownership.h"

namespace velqua {

bool TimeBaseOwnership::Claim(Owner from, Owner to) noexcept {
  return owner_.compare_exchange_strong(from, to);
}

bool TimeBaseOwnership::WantTicks(std::int64_t now) noexcept {
  // The exchange overwrites only -1, so a later call returns false and the first time stands.
  std::int64_t unwanted = -1;
  return wantedAt_.compare_exchange_strong(unwanted, now);
}

bool TimeBaseOwnership::ClaimForDevice(std::int64_t now) noexcept {
  // Counted as a call, so that the stall is measured from the start.
  lastCall_.store(now, std::memory_order_relaxed);
  return Claim(Owner::Pending, Owner::Device);
}

void TimeBaseOwnership::NoDevice() noexcept {
  Claim(Owner::Pending, Owner::Silent);
}

TimeBaseOwnership::Watch TimeBaseOwnership::Look(std::int64_t now) noexcept {
  switch (owner()) {
    case Owner::Pending: {
      const std::int64_t wanted = wantedAt_.load();
      if (wanted >= 0 && now - wanted >= kDeviceWaitNanoseconds) {
        Claim(Owner::Pending, Owner::Silent);
        // Nothing returns the owner to Pending, so this recurses once at most.
        return Look(now);  // whoever won decides
      }
      return Watch::Wait;
    }
    case Owner::Device:
      if (now - lastCall_.load(std::memory_order_relaxed) >= kStallNanoseconds &&
          Claim(Owner::Device, Owner::Silent)) {
        return Watch::RunSilent;
      }
      // A failed claim can mean Close came first; that is reported now.
      return owner() == Owner::Closed ? Watch::Stop : Watch::Wait;
    case Owner::Silent:
      return Watch::RunSilent;
    case Owner::Closed:
      break;
  }
  return Watch::Stop;
}

std::int64_t TimeBaseOwnership::NextLook() const noexcept {
  switch (owner()) {
    case Owner::Pending: {
      const std::int64_t wanted = wantedAt_.load();
      return wanted < 0 ? -1 : wanted + kDeviceWaitNanoseconds;
    }
    case Owner::Device:
      return lastCall_.load(std::memory_order_relaxed) + kStallNanoseconds;
    case Owner::Silent:
    case Owner::Closed:
      break;
  }
  return 0;  // at once
}

}  // namespace velqua
