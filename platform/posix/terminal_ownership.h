// The terminal as the program's own: raw mode for as long as the program
// runs, and the terminal given back as it was found on every way out
// (normal end, a signal from outside, a fatal signal, std::terminate, a job
// stop by TSTP, TTIN or TTOU), with the picture left on the screen. Every
// continue, after those stops or after SIGSTOP, which nobody can catch,
// takes raw mode back and asks for a redraw. A terminal found in another
// program's polling raw mode is given back cooked.
//
// Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S / Ctrl+Q reach the program as the codes
// 3, 26, 28, 19 and 17 while its keys come from the terminal. When standard
// input is redirected the terminal's keys are nobody's, so the interrupt
// characters keep their meaning: Ctrl+C stops the program (giving the
// terminal back first).
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>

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

  // A descriptor that becomes readable when a signal wants attention.
  int WakeDescriptor() const;
  // Empties the wake descriptor.
  void DrainWake();

  // Whether the window changed size, or the job was continued after a stop
  // (the terminal lost its picture meanwhile), since the last call.
  bool TakeResized();
  bool TakeContinued();

  // For the keyboard's loop: raw mode again when the terminal's modes were
  // changed under the program with no signal (`stty sane` from elsewhere).
  // True when they had been changed and raw mode was set again (a redraw is
  // then asked for, as after a continue: see TakeContinued); false when
  // they were as set, or while the terminal is given back (stopped, ended).
  bool ReapplyRaw();

  // The shared state the signal handlers reach; defined in the .cpp.
  struct Shared;

 private:
  std::unique_ptr<Shared> shared_;
};

}  // namespace velqua
