// The terminal as the program's own: raw mode for as long as the program
// runs, and the terminal given back as it was found on every way out
// (normal end, a signal from outside, a fatal signal, std::terminate, a job
// stop by TSTP, TTIN or TTOU), with the picture left on the screen. What
// happens on a stop, a continue, a resize or modes changed under the
// program is job control's (job_control.h). A terminal found in another
// program's polling raw mode is given back cooked.
//
// Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S / Ctrl+Q reach the program as the codes
// 3, 26, 28, 19 and 17 while its keys come from the terminal. When standard
// input is redirected the terminal's keys are nobody's, so the interrupt
// characters keep their meaning: Ctrl+C stops the program (giving the
// terminal back first).
#pragma once

#include <memory>

#include "platform/posix/job_control.h"

namespace velqua {

class TerminalOwnership {
 public:
  // Takes the terminal on the descriptor: saves its settings, prepares the
  // give-back, installs the signal handlers, then enters raw mode.
  TerminalOwnership(int terminalFd, bool keepInterruptKeys);
  // Gives the terminal back and removes the handlers.
  ~TerminalOwnership();
  TerminalOwnership(const TerminalOwnership&) = delete;
  TerminalOwnership& operator=(const TerminalOwnership&) = delete;

  // Stops, continues, resizes and modes changed under the program.
  JobControl& Jobs();
  // The errno of what job control could not make (its wake descriptor, its
  // keeper); 0 when the terminal's keys and signals can be watched.
  int Failure() const;

  // A frame in synchronized output is being written: a way out taken before
  // it is all written ends synchronized output too.
  void SetFrameOpen(bool open);

  // The shared state the signal handlers reach; defined in the .cpp.
  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
};

}  // namespace velqua
