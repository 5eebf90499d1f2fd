// How the time base tells the show's thread that ticks have run. The time
// base's side never waits, locks or allocates (it may be an audio callback):
// a counter and a futex wake-up when someone waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace velqua {

class TickSignal {
 public:
  std::uint32_t Seen() const noexcept { return generation_.load(std::memory_order_acquire); }

  // Called by the time base after it ran one or more ticks, and once by the
  // closing side to let a waiter go.
  void Advance() noexcept {
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
  }

  // Blocks until Advance has been called after Seen returned `seen`.
  void AwaitAfter(std::uint32_t seen) const noexcept {
    while (generation_.load(std::memory_order_acquire) == seen) {
      generation_.wait(seen, std::memory_order_acquire);
    }
  }

 private:
  std::atomic<std::uint32_t> generation_{0};
};

}  // namespace velqua
