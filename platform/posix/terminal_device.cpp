#include "platform/posix/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/terminal_sessions.h"

namespace velqua {

namespace {

int OpenTerminalAt(const char* path) {
  int fd = -1;
  do {
    fd = open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && !isatty(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The terminal standard input or output is on, opened anew for reading
// and writing (the inherited descriptor may be open for one of them only);
// none when another session controls it.
int OpenTerminalOf(int streamFd, bool& anotherSessions) {
  if (!isatty(streamFd)) {
    return -1;
  }
  const char* path = ttyname(streamFd);
  const int fd = path != nullptr ? OpenTerminalAt(path) : -1;
  if (fd >= 0 && AnotherSessionControls(fd)) {
    anotherSessions = true;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// /dev/tty first, whatever the standard streams are; a process without a
// controlling terminal (setsid, some service managers) still has the
// terminal its standard input or output is on.
std::unique_ptr<TerminalDevice> TerminalDevice::OpenControlling(bool* anotherSessions) {
  int fd = OpenTerminalAt("/dev/tty");
  bool passedOver = false;
  for (const int streamFd : {STDIN_FILENO, STDOUT_FILENO}) {
    if (fd < 0) {
      fd = OpenTerminalOf(streamFd, passedOver);
    }
  }
  if (anotherSessions != nullptr) {
    *anotherSessions = fd < 0 && passedOver;
  }
  if (fd < 0) {
    return nullptr;
  }
  return std::make_unique<TerminalDevice>(fd);
}

TerminalDevice::~TerminalDevice() {
  close(fd_);
}

void TerminalDevice::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        pollfd out{fd_, POLLOUT, 0};
        poll(&out, 1, 100);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::size_t TerminalDevice::ReadAvailable(std::span<std::uint8_t> buffer) {
  for (;;) {
    pollfd ready{fd_, POLLIN, 0};
    const int polled = poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled <= 0) {
      return 0;
    }
    const ssize_t count = read(fd_, buffer.data(), buffer.size());
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

WaitResult TerminalDevice::Wait(int timeoutMilliseconds, int wakeDescriptor) {
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
  const nfds_t count = wakeDescriptor >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMilliseconds);
  if (ready <= 0) {
    return WaitResult::TimedOut;
  }
  if (count == 2 && (fds[1].revents & POLLIN)) {
    return WaitResult::Woken;
  }
  // A hung-up terminal also reports input: the read that ends it.
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return WaitResult::Gone;
  }
  return WaitResult::Input;
}

WindowSize TerminalDevice::Size() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0) {
    return {};
  }
  return {size.ws_row, size.ws_col};
}

// /dev/tty is a device node of its own, so comparing device numbers with it
// tells nothing; a terminal is the controlling one when its session is ours.
// A terminal opened by its own name is the same as the other when their
// device numbers are.
bool TerminalDevice::IsThisTerminal(int otherFd) const {
  if (!isatty(otherFd)) {
    return false;
  }
  struct stat mine {};
  struct stat other {};
  if (fstat(fd_, &mine) == 0 && fstat(otherFd, &other) == 0 && mine.st_rdev == other.st_rdev) {
    return true;
  }
  const pid_t session = tcgetsid(otherFd);
  return session >= 0 && session == getsid(0) && tcgetsid(fd_) == session;
}

}  // namespace velqua
