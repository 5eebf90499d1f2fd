// A thread that never takes a signal: the process's handlers (the
// terminal's give-back, job control) expect to run on the threads that
// were there before, and a process-directed signal goes to a thread that
// does not block it.
#pragma once

#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

namespace velqua {

// Throws std::system_error as std::thread does when no thread can be made.
template <typename Body>
std::thread StartSignalFreeThread(Body&& body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  try {
    std::thread thread(std::forward<Body>(body));  // inherits the mask
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace velqua
