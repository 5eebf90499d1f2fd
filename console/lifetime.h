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

// What the program around the console asks of its end.
struct LifetimeOptions {
  // The key prompt after a run-time error's report, where both standard
  // streams are the console. Off where nobody could answer it (a recording,
  // a simulation, a preview whose failure the caller tells itself).
  bool keyPrompt = true;
  // Runs after a run-time error's report and before the key prompt waits:
  // what the program around the show can add about the failure, on
  // standard error (the picture it could not find). Nothing by default.
  std::function<void()> afterReport{};
};

// Exit codes: 0 for every plain end; a run-time error ends with its own
// code, so that a caller sees the failure; a start-up error with 1.
inline constexpr int kStartupErrorExitCode = 1;

class Lifetime {
 public:
  // The slots and the options are fixed for the life of the program.
  explicit Lifetime(Platform& platform, LifetimeHooks hooks = {}, LifetimeOptions options = {});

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

  // The termination has begun (or the start-up failed).
  bool terminating() const { return terminating_; }
  // The run-time error the program ends with, once it is raised.
  std::optional<int> pendingError() const { return pendingError_; }
  // The standard streams as the start-up found them: keys come from a
  // redirected input, and either stream redirected skips the key prompt.
  bool inputRedirected() const { return inputRedirected_; }
  bool outputRedirected() const { return outputRedirected_; }

 private:
  void StartServices();
  void AnnounceSoftwareReals();
  void WriteReport(int code, CallSite site);
  void ShowKeyPrompt();
  void RunEndSlot(const std::function<void()>& slot, int& exitCode);
  [[noreturn]] void Terminate(int exitCode);

  Platform& platform_;
  const LifetimeHooks hooks_;
  const LifetimeOptions options_;
  bool terminating_ = false;
  std::optional<int> pendingError_;
  bool inputRedirected_ = false;
  bool outputRedirected_ = false;
  bool breakSuspended_ = false;
  bool musicStarted_ = false;
  int promptPauseMilliseconds_ = 50;
};

}  // namespace velqua
