// The terminal's modes as the program holds them: the ones found at start
// (to give back), the raw ones it runs in, and whether they are given back
// at the moment. Shared by the ownership's handlers, job control's handler
// and keeper thread (which gives the terminal back for a stop and takes it
// again); every function here is async-signal-safe. That thread and the
// give-back on a way out exclude each other with two flags instead of a
// lock, which a handler could not take.
#pragma once

#include <termios.h>

#include <atomic>

namespace velqua {

struct TerminalHold {
  int fd = -1;
  // No session controls the terminal (a pseudo-terminal a program opened
  // for itself): there is no foreground to respect, and the program counts
  // as in it. Set once, before any handler or thread can look.
  bool sessionless = false;
  termios found{};
  termios raw{};
  std::atomic<int> givenBack{1};
  // Given back for good: the program is on its way out.
  std::atomic<int> ended{0};
  // A thread other than the way out's is between its look at ended and the
  // end of its tcsetattr.
  std::atomic<int> keeperBusy{0};
  // A frame in synchronized output is being written.
  std::atomic<int> frameOpen{0};
};
static_assert(std::atomic<int>::is_always_lock_free);

// The modes found, colours reset and the cursor shown (synchronized output
// ended too when a frame was cut off), for a stop; nothing when given back
// already or for good.
void GiveBack(TerminalHold& hold);
// The same on a way out: nothing takes raw mode again after it.
void GiveBackForGood(TerminalHold& hold);
// Raw mode again, unless given back for good.
void TakeBack(TerminalHold& hold);
// Whether the program's process group is the foreground one of its
// controlling terminal. A terminal it does not control is not its
// foreground (another session's shell may own it), unless no session at
// all controls it (sessionless).
bool InForeground(const TerminalHold& hold);
// Whether another process group of its session is in the terminal's
// foreground: the program waits, stopped, until it is brought there. False
// where there is no foreground to wait for (a terminal hung up, or not
// the controlling one).
bool InBackground(const TerminalHold& hold);
// For the keeper's thread: raw mode again when the modes were changed under
// the program while it holds the terminal in the foreground. True when it
// had to (the terminal may have echoed keys over the picture meanwhile).
bool RetakeChangedModes(TerminalHold& hold);

}  // namespace velqua
