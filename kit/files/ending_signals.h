// The signals that end a program from outside (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT), held back while the kit has something to tidy first: a
// temporary file to remove, a sound device to close. Held, they wait as
// pending; the work looks for them at its own pace.
#pragma once

#include <signal.h>

#include <optional>

namespace velqua {

class EndingSignalsHeld {
 public:
  // Blocks the signals on this thread (threads started later inherit it).
  EndingSignalsHeld();
  // Restores the mask: a signal still pending then takes its course.
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t saved_{};
};

// Whether one of the signals is pending.
bool EndingSignalPending();

// Takes a pending one, so that it does not take its course; its number.
std::optional<int> TakeEndingSignal();

}  // namespace velqua
