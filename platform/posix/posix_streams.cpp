#include "platform/posix/posix_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace velqua {

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;

// Someone else may have left the descriptor non-blocking; wait as a
// blocking call would.
void AwaitReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  poll(&ready, 1, -1);
}

}  // namespace

PosixStreams::PosixStreams(const TerminalDevice* terminal)
    : inputIsConsole_(terminal != nullptr && terminal->IsThisTerminal(kInput)),
      outputIsConsole_(terminal != nullptr && terminal->IsThisTerminal(kOutput)) {}

std::optional<std::uint8_t> PosixStreams::ReadInputByte() {
  for (;;) {
    std::uint8_t byte = 0;
    const ssize_t count = read(kInput, &byte, 1);
    if (count == 1) {
      return byte;
    }
    if (count == 0) {
      return std::nullopt;
    }
    if (errno == EAGAIN) {
      AwaitReady(kInput, POLLIN);
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
}

void PosixStreams::WriteOutput(std::string_view bytes) {
  if (outputIsConsole_ && beforeConsoleOutput_ && !bytes.empty()) {
    beforeConsoleOutput_();
  }
  while (!bytes.empty()) {
    const ssize_t written = write(kOutput, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EAGAIN) {
      AwaitReady(kOutput, POLLOUT);
    } else if (written == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace velqua
