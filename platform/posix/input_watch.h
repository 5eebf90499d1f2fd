// A thread that waits in poll() for input on one descriptor (and on a wake
// descriptor), so that a loop which looks at that input tens of thousands
// of times a second can tell that something came with one atomic load
// instead of a system call per look. It never reads: the bytes stay where
// they are for the looker, and a terminal given back keeps what was typed
// ahead.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace velqua {

class InputWatch {
 public:
  // Starts watching; wakeFd may be -1. Without a thread (none could be
  // made, Failure() says why) the watch is always pending, so every look
  // looks.
  InputWatch(int fd, int wakeFd);
  ~InputWatch();
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  // Whether input or a wake came since the last Rearm.
  bool Pending() const { return pending_.load(std::memory_order_acquire); }
  // The looker took what was there: watch again. Once the descriptor hung
  // up (or failed) the watch has ended and stays pending.
  void Rearm();
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // The errno of what kept the watch from starting its thread; 0 when it
  // runs.
  int Failure() const { return failure_; }

 private:
  void Run();
  void Raise();

  int fd_;
  int wakeFd_;
  int stopRead_ = -1;
  int stopWrite_ = -1;
  int failure_ = 0;
  std::atomic<bool> pending_{true};
  std::atomic<bool> ended_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Milliseconds from now to the deadline (monotonic ns), rounded up; 0 once
// it has passed. poll() counts in milliseconds.
int MillisecondsUntil(std::int64_t deadlineNanoseconds, std::int64_t nowNanoseconds);

// Waits until the descriptor is readable (or hung up) or the deadline;
// signals may cut it short.
void AwaitReadable(int fd, std::int64_t deadlineNanoseconds);

}  // namespace velqua
