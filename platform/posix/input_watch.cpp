#include "platform/posix/input_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/posix_clock.h"

namespace velqua {

InputWatch::InputWatch(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    return;
  }
  stopRead_ = pipeFds[0];
  stopWrite_ = pipeFds[1];
  // Signals stay with the threads that were there before: the handlers'
  // give-back and job control expect them there, not in this wait.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  // Pending from the start: whatever came before the watch is looked at.
  try {
    ended_.store(false);
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    pending_.store(true);
    ended_.store(true);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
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
  if (stopRead_ >= 0) {
    close(stopRead_);
    close(stopWrite_);
  }
}

void InputWatch::Rearm() {
  if (Ended()) {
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
      ended_.store(true, std::memory_order_release);
      Raise();
      return;
    }
    Raise();
    pending_.wait(true, std::memory_order_acquire);
  }
}

int MillisecondsUntil(std::int64_t deadlineNanoseconds, std::int64_t nowNanoseconds) {
  const std::int64_t remaining = deadlineNanoseconds - nowNanoseconds;
  if (remaining <= 0) {
    return 0;
  }
  return static_cast<int>((remaining + 999'999) / 1'000'000);
}

void AwaitReadable(int fd, std::int64_t deadlineNanoseconds) {
  pollfd ready{fd, POLLIN, 0};
  poll(&ready, 1, MillisecondsUntil(deadlineNanoseconds, MonotonicNowNanoseconds()));
}

}  // namespace velqua
