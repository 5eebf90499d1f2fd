// Which signals do what to a process by default, for those that hold or
// handle them: one list, so that the show's terminal, its sound threads and
// the kit's outputs agree on what can end the program.
#pragma once

#include <signal.h>

#include <array>

namespace velqua {

// Signals sent from outside whose default ends the process: asked to end
// (HUP, INT, QUIT, TERM), timers and resource limits (ALRM, VTALRM, PROF,
// XCPU, XFSZ), a user's own (USR1, USR2), and the Linux ones nobody sends
// on purpose (POLL, PWR, STKFLT).
inline constexpr std::array kEndingSignals = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Faults of the process itself, delivered to the thread that faults.
inline constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                             SIGABRT, SIGSYS, SIGTRAP};

}  // namespace velqua
