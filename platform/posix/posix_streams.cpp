/*
 * Reads standard input one byte at a time and writes standard output and error through one shared
 * loop. A look at the input goes ahead when the watch saw something or the pacer ended a burst,
 * and TakeWaitingByte then polls and reads. Which streams are the console is settled in the
 * constructor, and a non-empty console write first runs beforeConsoleOutput_, if set.
 */
#include "platform/posix/posix_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/posix_clock.h"

namespace velqua {

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kError = 2;

// Someone else may have left the descriptor non-blocking; wait as a
// blocking call would.
void AwaitReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  // The result is not needed: after an interrupted or failed poll, the caller's next write
  // decides.
  poll(&ready, 1, -1);
}

// Every byte, or as many as a closed pipe or full disk takes.
void WriteAll(int fd, std::string_view bytes) {
  // A partial write goes on with the rest: 10 bytes of which 4 are taken leave 6. EINTR matches no
  // branch and so simply tries again.
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN) {
      AwaitReady(fd, POLLOUT);
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

std::string WithCarriageReturns(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += '\r';
    }
    lines += c;
  }
  return lines;
}

}  // namespace

PosixStreams::PosixStreams(const TerminalDevice* terminal)
    : inputIsConsole_(terminal != nullptr && terminal->IsThisTerminal(kInput)),
      outputIsConsole_(terminal != nullptr && terminal->IsThisTerminal(kOutput)),
      errorIsConsole_(terminal != nullptr && terminal->IsThisTerminal(kError)) {}

InputLook PosixStreams::ReadInputByte() {
  if (inputEnded_) {
    return {InputLook::Kind::End};
  }
  if (!watch_) {
    watch_ = std::make_unique<InputWatch>(kInput, -1);
  }
  const bool pending = watch_->Pending();
  const bool burstEnded =
      pacer_.Look(MonotonicNowNanoseconds, pending ? std::optional(kInputWaiting) : std::nullopt,
                  [](std::int64_t until) { AwaitReadable(kInput, until); });
  if (!pending && !burstEnded) {
    return {InputLook::Kind::Nothing};
  }
  const InputLook found = TakeWaitingByte();
  // After a byte the watch is left alone, since more may be waiting; it is set again only once a
  // look finds nothing.
  if (found.kind == InputLook::Kind::Nothing) {
    watch_->Rearm();
  }
  inputEnded_ = found.kind == InputLook::Kind::End;
  return found;
}

InputLook PosixStreams::TakeWaitingByte() {
  for (;;) {
    pollfd ready{kInput, POLLIN, 0};
    const int polled = poll(&ready, 1, 0);
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled == 0) {
      return {InputLook::Kind::Nothing};
    }
    // A closed descriptor counts as the end. A hang-up alone does not: it goes on to the read,
    // which still gets the bytes left in the pipe.
    if (polled < 0 || (ready.revents & POLLNVAL) != 0) {
      return {InputLook::Kind::End};
    }
    std::uint8_t byte = 0;
    const ssize_t count = read(kInput, &byte, 1);
    if (count == 1) {
      return {InputLook::Kind::Byte, byte};
    }
    if (count < 0 && errno == EINTR) {
      continue;
    }
    // Another reader of the same pipe took the byte first, or someone
    // else left the descriptor non-blocking.
    if (count < 0 && errno == EAGAIN) {
      return {InputLook::Kind::Nothing};
    }
    return {InputLook::Kind::End};
  }
}

void PosixStreams::WriteOutput(std::string_view bytes) {
  // An empty write shows nothing, so it does not make the display hand over the terminal.
  if (outputIsConsole_ && beforeConsoleOutput_ && !bytes.empty()) {
    beforeConsoleOutput_();
  }
  WriteAll(kOutput, bytes);
}

void PosixStreams::WriteError(std::string_view text) {
  if (!errorIsConsole_) {
    WriteAll(kError, text);
    return;
  }
  if (beforeConsoleOutput_ && !text.empty()) {
    beforeConsoleOutput_();
  }
  WriteAll(kError, WithCarriageReturns(text));
}

}  // namespace velqua
