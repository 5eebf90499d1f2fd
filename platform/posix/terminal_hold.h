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
// Whether the program's process group is the terminal's foreground one;
// without job control on this terminal (it is not the controlling one)
// every process counts as in the foreground.
bool InForeground(const TerminalHold& hold);
// For the keeper's thread: raw mode again when the modes were changed under
// the program while it holds the terminal in the foreground. True when it
// had to (the terminal may have echoed keys over the picture meanwhile).
bool RetakeChangedModes(TerminalHold& hold);

}  // namespace velqua
