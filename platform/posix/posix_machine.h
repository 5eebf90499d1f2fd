// The real machine: display and keys on the controlling terminal, standard
// streams, clock, files and environment. Constructing it takes the terminal
// over (raw mode, signal handlers); destroying it, or any signal, fault or
// std::terminate on the way, gives the terminal back as it was found, with
// the picture left on the screen. Without a controlling terminal the
// terminal of standard input or output serves; without any terminal there
// is no display and no keyboard, and neither standard stream is the
// console.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace velqua {

class PosixMachine {
 public:
  PosixMachine();
  ~PosixMachine();
  PosixMachine(const PosixMachine&) = delete;
  PosixMachine& operator=(const PosixMachine&) = delete;

  Platform MakePlatform(ToneOutput& tone);

  // Whether there is a terminal to show on: the controlling one, or the
  // one standard input or output is on.
  bool HasTerminal() const;
  // Whether there is none because the streams' terminal is another
  // session's (a program started there by setsid).
  bool TerminalIsAnotherSessions() const;

  // The errno of what keeps the terminal's keys and signals from being
  // watched (a limit on open files or threads); 0 when they are. A show
  // that cannot see its keys would play blind to the tune's end.
  int KeyWatchFailure() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace velqua
