// The show on the real machine: the controlling terminal and real audio.
// Without any terminal it says so on standard error and ends with 1.
#pragma once

namespace velqua {

// Takes the terminal over, runs the show to its end, gives the terminal back
// and returns the exit code.
int RunShowOnThisMachine();

}  // namespace velqua
