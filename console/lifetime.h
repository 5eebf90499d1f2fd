// The frame around the show: start-up in its fixed order, the termination,
// and the run-time error report.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>

#include "console/call_site.h"
#include "platform/platform.h"

namespace velqua {

// The fixed slots that services fill; an empty slot is skipped.
struct LifetimeHooks {
  std::function<void()> screenStart;
  std::function<void()> musicStart;
  std::function<void()> eventStart;
  std::function<void()> musicEnd;
  std::function<void()> screenEnd;
};

// Unwinds the show once the termination has run. Only StartProgram catches
// it (and tests, to look at what a run left behind).
struct ProgramEnd {
  int exitCode = 0;
};

inline constexpr std::string_view kModuleName = "VELQUA  ";

class Lifetime {
 public:
  explicit Lifetime(Platform& platform);

  // Brings the services up, runs the main procedure and returns the exit
  // code of whichever end the program took.
  int StartProgram(const std::function<void()>& mainProcedure);

  // The termination; never returns.
  [[noreturn]] void EndProgram();

  // Writes the report of the failure at the call site, then terminates.
  [[noreturn]] void RunError(int code, CallSite site);
  [[noreturn]] void RunError(int code, const std::source_location& where) {
    RunError(code, CallSiteOf(where));
  }

  // The busy pause before the prompt's key wait, in milliseconds.
  void SetPromptPauseMilliseconds(int milliseconds) { promptPauseMilliseconds_ = milliseconds; }

  LifetimeHooks hooks;
  bool terminating = false;
  std::optional<int> pendingError;
  bool inputRedirected = false;
  bool outputRedirected = false;

 private:
  void WriteReport(int code, CallSite site);
  void ShowKeyPrompt();
  [[noreturn]] void Terminate(int exitCode);

  Platform& platform_;
  bool breakSuspended_ = false;
  int promptPauseMilliseconds_ = 50;
};

}  // namespace velqua
