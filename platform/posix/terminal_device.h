// The controlling terminal as a file descriptor: one write for a frame, the
// bytes that are there without waiting, a wait for more, the window size.
// Reads never wait, whatever the terminal's modes have become (someone may
// turn canonical mode back on under the program): a poll comes before every
// read, and /dev/tty opened anew is also O_NONBLOCK. That flag lives in the
// open file description, which here is the program's own; on a descriptor
// shared with the shell it would outlast the program, so it is never set
// on one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace velqua {

struct WindowSize {
  int rows = 0;  // 0: unknown
  int columns = 0;
};

enum class WaitResult : std::uint8_t {
  Input,     // the terminal has bytes
  Woken,     // the wake descriptor has bytes (a signal came)
  TimedOut,  // or interrupted
  Gone,      // the terminal hung up
};

class TerminalDevice {
 public:
  // /dev/tty, whatever standard input and output are; without a
  // controlling terminal, the terminal standard input or else standard
  // output is on, unless another session controls it (a program started
  // by setsid from a shell: that shell's keys and modes are not ours to
  // take, and ANOTHER_SESSIONS, when given, is set); nothing when there
  // is none.
  static std::unique_ptr<TerminalDevice> OpenControlling(bool* anotherSessions = nullptr);
  explicit TerminalDevice(int fd) : fd_(fd) {}
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int Descriptor() const { return fd_; }

  // Writes every byte (retrying a partial write); a terminal that is gone
  // takes nothing and that is no error.
  void WriteAll(std::string_view bytes);

  // The bytes already there; 0 when none, or only part of a line in
  // canonical mode. Never waits.
  std::size_t ReadAvailable(std::span<std::uint8_t> buffer);

  // Waits for input or the wake descriptor, up to the time-out (negative:
  // no limit).
  WaitResult Wait(int timeoutMilliseconds, int wakeDescriptor);

  WindowSize Size() const;

  // Whether the other descriptor is on this same terminal.
  bool IsThisTerminal(int otherFd) const;

 private:
  int fd_;
};

}  // namespace velqua
