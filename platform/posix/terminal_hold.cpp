#include "platform/posix/terminal_hold.h"

#include <sched.h>
#include <unistd.h>

namespace velqua {

namespace {

// Given back on every way out: colours reset, cursor shown. The cells stay
// as they are. Synchronized output is ended only when a frame was cut off
// inside it: an end without a start is an error to some terminals (kitty
// logs it).
constexpr char kGiveBackBytes[] = "\x1b[0m\x1b[?25h";
constexpr char kEndSynchronized[] = "\x1b[?2026l";

// A way out waits this many yields at most for the keeper to finish the
// tcsetattr it began: far more than one call takes, and a bound should the
// keeper's own thread be the one that faulted (or the way out a handler
// that interrupted the main thread's own first take).
constexpr int kKeeperYields = 10'000;

// The settings raw mode is about; a driver may report other bits (the
// line's speed, say) otherwise than they were set.
bool SameRawModes(const termios& a, const termios& b) {
  constexpr tcflag_t kInput = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON;
  constexpr tcflag_t kLocal = ICANON | ECHO | ECHONL | ISIG | IEXTEN;
  constexpr tcflag_t kControl = CSIZE | PARENB;
  return (a.c_iflag & kInput) == (b.c_iflag & kInput) &&
         (a.c_oflag & OPOST) == (b.c_oflag & OPOST) &&
         (a.c_lflag & kLocal) == (b.c_lflag & kLocal) &&
         (a.c_cflag & kControl) == (b.c_cflag & kControl) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

// What a thread other than the way out's does to the modes: ended is
// looked at after keeperBusy is set, and the way out sets ended before it
// looks at keeperBusy (both sequentially consistent). Either the thread
// sees the way out and leaves the modes alone, or the way out waits for
// its tcsetattr and then overrides it.
template <typename Change>
void UnlessEnded(TerminalHold& hold, Change change) {
  hold.keeperBusy.store(1);
  if (hold.ended.load() == 0) {
    change();
  }
  hold.keeperBusy.store(0);
}

void WriteFound(TerminalHold& hold) {
  if (hold.givenBack.exchange(1) != 0) {
    return;
  }
  ssize_t ignored = 0;
  if (hold.frameOpen.load() != 0) {
    ignored = write(hold.fd, kEndSynchronized, sizeof kEndSynchronized - 1);
  }
  ignored = write(hold.fd, kGiveBackBytes, sizeof kGiveBackBytes - 1);
  (void)ignored;
  tcsetattr(hold.fd, TCSANOW, &hold.found);
}

}  // namespace

void GiveBack(TerminalHold& hold) {
  UnlessEnded(hold, [&hold] { WriteFound(hold); });
}

void GiveBackForGood(TerminalHold& hold) {
  hold.ended.store(1);
  for (int i = 0; i < kKeeperYields && hold.keeperBusy.load() != 0; ++i) {
    sched_yield();
  }
  WriteFound(hold);
}

void TakeBack(TerminalHold& hold) {
  UnlessEnded(hold, [&hold] {
    tcsetattr(hold.fd, TCSANOW, &hold.raw);
    hold.givenBack.store(0);
  });
}

bool InForeground(const TerminalHold& hold) {
  const pid_t foreground = tcgetpgrp(hold.fd);
  return foreground >= 0 ? foreground == getpgrp() : hold.sessionless;
}

bool InBackground(const TerminalHold& hold) {
  const pid_t foreground = tcgetpgrp(hold.fd);
  return foreground >= 0 && foreground != getpgrp();
}

// With the stop signals blocked the terminal's driver would let a
// background process set the modes rather than stop it (SIGTTOU), hence
// the look at the foreground first.
bool RetakeChangedModes(TerminalHold& hold) {
  bool retaken = false;
  UnlessEnded(hold, [&hold, &retaken] {
    termios now{};
    if (hold.givenBack.load() == 0 && InForeground(hold) && tcgetattr(hold.fd, &now) == 0 &&
        !SameRawModes(now, hold.raw)) {
      retaken = tcsetattr(hold.fd, TCSANOW, &hold.raw) == 0;
    }
  });
  return retaken;
}

}  // namespace velqua
