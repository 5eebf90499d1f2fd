// Standard input and output (descriptors 0 and 1). A stream is the console
// when it is the controlling terminal itself; that is decided once, at start.
#pragma once

#include <functional>
#include <utility>

#include "platform/posix/terminal_device.h"
#include "platform/streams.h"

namespace velqua {

class PosixStreams final : public StandardStreams {
 public:
  // The terminal may be null: then neither stream is the console.
  explicit PosixStreams(const TerminalDevice* terminal);

  bool InputIsConsole() override { return inputIsConsole_; }
  bool OutputIsConsole() override { return outputIsConsole_; }
  // Waits for the byte; nothing at the end of the input or when it fails.
  std::optional<std::uint8_t> ReadInputByte() override;
  // Every byte, or as many as a closed pipe or full disk takes. On the
  // console the display hands the terminal over first.
  void WriteOutput(std::string_view bytes) override;
  // Called before each write to standard output when it is the console.
  void SetBeforeConsoleOutput(std::function<void()> prepare) {
    beforeConsoleOutput_ = std::move(prepare);
  }
  // No-ops: the terminal's raw mode already has the interrupt character off
  // for as long as the keys come from it, and giving the terminal back at
  // the end restores it (see TerminalOwnership).
  void SuspendBreak() override {}
  void RestoreBreak() override {}

 private:
  bool inputIsConsole_;
  bool outputIsConsole_;
  std::function<void()> beforeConsoleOutput_;
};

}  // namespace velqua
