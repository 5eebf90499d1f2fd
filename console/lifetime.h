// The frame around the show: start-up in its fixed order, the termination,
// and the run-time error report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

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

// Exit codes: 0 for every plain end; a run-time error ends with its own
// code, so that a caller sees the failure; a start-up error with 1.
inline constexpr int kStartupErrorExitCode = 1;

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

  // A failure before the main procedure runs: its text alone on a line of
  // its own, what the start-up took over given back, exit code 1.
  [[noreturn]] void StartupError(std::uint16_t messageNumber);

  // The busy pause before the prompt's key wait, in milliseconds.
  void SetPromptPauseMilliseconds(int milliseconds) { promptPauseMilliseconds_ = milliseconds; }

  LifetimeHooks hooks;
  // Runs after a run-time error's report and before the key prompt waits:
  // what the program around the show can add about the failure, on
  // standard error (the picture it could not find). Nothing by default.
  std::function<void()> afterReport;
  bool terminating = false;
  std::optional<int> pendingError;
  bool inputRedirected = false;
  bool outputRedirected = false;

 private:
  void StartServices();
  void AnnounceSoftwareReals();
  void WriteReport(int code, CallSite site);
  void ShowKeyPrompt();
  void RunEndSlot(const std::function<void()>& slot, int& exitCode);
  [[noreturn]] void Terminate(int exitCode);

  Platform& platform_;
  bool breakSuspended_ = false;
  bool musicStarted_ = false;
  int promptPauseMilliseconds_ = 50;
};

}  // namespace velqua
