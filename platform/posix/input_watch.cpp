/*
 * Runs a thread that alternates two waits: poll until something comes, then a sleep on the pending
 * flag until Rearm clears it. A pipe is polled beside the input, so that the destructor can end a
 * poll that has no timeout. Deadline waits use poll too, on the calling thread.
 */
#include "platform/posix/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/posix_clock.h"
#include "platform/posix/signal_free_thread.h"

namespace velqua {

InputWatch::InputWatch(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    failure_ = errno;
    return;
  }
  stopRead_ = pipeFds[0];
  stopWrite_ = pipeFds[1];
  // Pending from the start: whatever came before the watch is looked at.
  try {
    thread_ = StartSignalFreeThread([this] { Run(); });
  } catch (const std::system_error& error) {
    failure_ = error.code().value();
  }
}

InputWatch::~InputWatch() {
  if (thread_.joinable()) {
    stopping_.store(true);
    const char byte = 1;
    ssize_t ignored = write(stopWrite_, &byte, 1);
    (void)ignored;
    pending_.store(false);
    pending_.notify_all();
    thread_.join();
  }
  // Closed after the join, since the thread polls the read end.
  if (stopRead_ >= 0) {
    close(stopRead_);
    close(stopWrite_);
  }
}

void InputWatch::Rearm() {
  // Without a thread nothing would raise the flag again, so it stays set.
  if (Ended() || !thread_.joinable()) {
    return;
  }
  pending_.store(false, std::memory_order_release);
  pending_.notify_one();
}

void InputWatch::Raise() {
  pending_.store(true, std::memory_order_release);
}

void InputWatch::Run() {
  while (!stopping_.load()) {
    pollfd fds[3] = {{fd_, POLLIN, 0}, {stopRead_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const nfds_t count = wakeFd_ >= 0 ? 3 : 2;
    const int ready = poll(fds, count, -1);
    if (stopping_.load()) {
      return;
    }
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    // A hung-up or closed descriptor stays readable for good: the looker
    // finds its end, and there is nothing more to wait for.
    if (ready < 0 || (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      // Stored before the flag, so a looker that sees this Raise also sees Ended.
      ended_.store(true, std::memory_order_release);
      Raise();
      return;
    }
    Raise();
    // Unread input keeps poll ready; without this wait the loop would spin.
    pending_.wait(true, std::memory_order_acquire);
  }
}

int MillisecondsUntil(std::int64_t deadlineNanoseconds, std::int64_t nowNanoseconds) {
  const std::int64_t remaining = deadlineNanoseconds - nowNanoseconds;
  if (remaining <= 0) {
    return 0;
  }
  // A remaining 1 ns gives 1 ms; rounding down would give 0 and let a waiting loop spin.
  return static_cast<int>((remaining + 999'999) / 1'000'000);
}

void AwaitReadable(int fd, std::int64_t deadlineNanoseconds) {
  pollfd ready{fd, POLLIN, 0};
  poll(&ready, 1, MillisecondsUntil(deadlineNanoseconds, MonotonicNowNanoseconds()));
}

}  // namespace velqua
