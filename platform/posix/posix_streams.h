// Standard input and output (descriptors 0 and 1). A stream is the console
// when it is the controlling terminal itself; that is decided once, at start.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/look_pace.h"
#include "platform/posix/input_watch.h"
#include "platform/posix/terminal_device.h"
#include "platform/streams.h"

namespace velqua {

class PosixStreams final : public StandardStreams {
 public:
  // The terminal may be null: then neither stream is the console.
  explicit PosixStreams(const TerminalDevice* terminal);

  bool InputIsConsole() override { return inputIsConsole_; }
  bool OutputIsConsole() override { return outputIsConsole_; }
  // The next byte if one is waiting, without waiting for one: a pipe
  // whose writer has not written yet gives nothing (no key), its end or a
  // failure ends the input. The descriptor is shared with whoever started
  // the program and stays as it is (never O_NONBLOCK): a poll comes before
  // every read, and a watch thread tells the looks when to make one.
  InputLook ReadInputByte() override;
  // Every byte, or as many as a closed pipe or full disk takes. On the
  // console the display hands the terminal over first.
  void WriteOutput(std::string_view bytes) override;
  // As WriteOutput, on standard error; on the console (raw while the
  // program runs) each line end gets the carriage return raw mode no
  // longer adds.
  void WriteError(std::string_view text) override;
  // Called before each write to standard output or error on the console.
  void SetBeforeConsoleOutput(std::function<void()> prepare) {
    beforeConsoleOutput_ = std::move(prepare);
  }
  // No-ops: the terminal's raw mode already has the interrupt character off
  // for as long as the keys come from it, and giving the terminal back at
  // the end restores it (see TerminalOwnership).
  void SuspendBreak() override {}
  void RestoreBreak() override {}

 private:
  InputLook TakeWaitingByte();

  bool inputIsConsole_;
  bool outputIsConsole_;
  bool errorIsConsole_;
  std::function<void()> beforeConsoleOutput_;
  std::unique_ptr<InputWatch> watch_;  // from the first look on
  LookPacer pacer_;
  bool inputEnded_ = false;  // an end stays the end
};

}  // namespace velqua
