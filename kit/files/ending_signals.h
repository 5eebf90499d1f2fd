// The signals that end a program from outside (every one of the catalogue's,
// a closed pipe and the real-time ones), held back while the kit has
// something to tidy first: a temporary file to remove, a sound device to
// close. Held, they wait as pending; the work looks for them at its own
// pace. A signal that was ignored when the kit started (nohup, a script's
// background job) is left alone: ignored, it ends nothing.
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

  // Whether one of the signals is pending.
  bool Pending() const;
  // Takes a pending one, so that it does not take its course; its number.
  std::optional<int> Take() const;

 private:
  sigset_t held_{};
  sigset_t saved_{};
};

// The signals to hold: those of the list whose disposition is not "ignore".
sigset_t EndingSignalsToHold();

}  // namespace velqua
