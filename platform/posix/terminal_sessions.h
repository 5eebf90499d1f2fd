// Whose a terminal is. The kernel tells a process about its own
// controlling terminal only: on any other, tcgetpgrp and tcgetsid fail
// (ENOTTY), whether some other session controls it (the shell of another
// window, which a program started there by setsid still has its streams
// on) or none does (a pseudo-terminal a program opened and kept to
// itself).
#pragma once

namespace velqua {

// Whether a session other than this process's has the terminal on FD as
// its controlling terminal: every process's own, in /proc/PID/stat, is
// looked at. Where /proc hides other users' processes (hidepid) they are
// not seen, and a terminal only they control counts as nobody's.
bool AnotherSessionControls(int fd);

}  // namespace velqua
