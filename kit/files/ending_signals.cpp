#include "kit/files/ending_signals.h"

#include <pthread.h>

#include <ctime>

namespace velqua {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) {
    sigaddset(&set, signal);
  }
  return set;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = EndingSet();
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

bool EndingSignalPending() {
  sigset_t pending;
  sigpending(&pending);
  for (const int signal : kEndingSignals) {
    if (sigismember(&pending, signal) == 1) {
      return true;
    }
  }
  return false;
}

std::optional<int> TakeEndingSignal() {
  const sigset_t set = EndingSet();
  const timespec now{0, 0};
  const int signal = sigtimedwait(&set, nullptr, &now);
  if (signal < 0) {
    return std::nullopt;
  }
  return signal;
}

}  // namespace velqua
