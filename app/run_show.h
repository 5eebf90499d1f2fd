// The show on the real machine: the controlling terminal and real audio.
#pragma once

namespace velqua {

// Takes the terminal over, runs the show to its end, gives the terminal back
// and returns the exit code.
int RunShowOnThisMachine();

}  // namespace velqua
