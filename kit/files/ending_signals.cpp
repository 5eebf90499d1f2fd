#include "kit/files/ending_signals.h"

#include <pthread.h>

#include <ctime>

#include "platform/posix/signal_catalogue.h"

namespace velqua {

namespace {

bool Ignored(int signal) {
  struct sigaction action {};
  return sigaction(signal, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
         action.sa_handler == SIG_IGN;
}

void AddUnlessIgnored(sigset_t& set, int signal) {
  // Blocked, an ignored signal would wait as pending rather than vanish.
  if (!Ignored(signal)) {
    sigaddset(&set, signal);
  }
}

}  // namespace

sigset_t EndingSignalsToHold() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) {
    AddUnlessIgnored(set, signal);
  }
  // A reader that goes away ends a writer to its pipe; the real-time
  // signals end the process too unless somebody handles them.
  AddUnlessIgnored(set, SIGPIPE);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) {
    AddUnlessIgnored(set, signal);
  }
  return set;
}

EndingSignalsHeld::EndingSignalsHeld() : held_(EndingSignalsToHold()) {
  pthread_sigmask(SIG_BLOCK, &held_, &saved_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

bool EndingSignalsHeld::Pending() const {
  sigset_t pending;
  sigpending(&pending);
  for (int signal = 1; signal < NSIG; signal++) {
    if (sigismember(&held_, signal) == 1 && sigismember(&pending, signal) == 1) {
      return true;
    }
  }
  return false;
}

std::optional<int> EndingSignalsHeld::Take() const {
  const timespec now{0, 0};
  const int signal = sigtimedwait(&held_, nullptr, &now);
  if (signal < 0) {
    return std::nullopt;
  }
  return signal;
}

}  // namespace velqua
