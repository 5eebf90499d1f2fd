#include "console/lifetime.h"

#include <new>
#include <utility>

#include "console/error_messages.h"
#include "console/visible_text.h"

namespace velqua {

namespace {

constexpr int kOutOfMemory = 7;

void RunSlot(const std::function<void()>& slot) {
  if (slot) {
    slot();
  }
}

std::string Hex4(std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kDigits[value & 0xFu];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

// The exit status is 8 bits wide; a code outside 1-255 must still not read
// as success.
int ExitCodeOf(int errorCode) {
  return errorCode >= 1 && errorCode <= 255 ? errorCode : 255;
}

}  // namespace

Lifetime::Lifetime(Platform& platform, LifetimeHooks hooks, LifetimeOptions options)
    : platform_(platform), hooks_(std::move(hooks)), options_(std::move(options)) {}

int Lifetime::StartProgram(const std::function<void()>& mainProcedure) {
  try {
    try {
      StartServices();
      mainProcedure();
      EndProgram();
    } catch (const std::bad_alloc&) {
      // No failure of the show's own operations allocates; this is storage
      // refused to the platform or to a service, at no call site of the show.
      // Before the music start slot it is the start-up's own lack of memory;
      // from the note queue's set-up on it is an error with a report.
      if (!musicStarted_) {
        StartupError(kMessageStartupOutOfMemory);
      }
      RunError(kOutOfMemory, CallSite{});
    }
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

// The steps that this platform has: DOS version checks, the memory set-up,
// the coprocessor test, the critical-error handler and the interrupt vectors
// have no counterpart here.
void Lifetime::StartServices() {
  AnnounceSoftwareReals();
  RunSlot(hooks_.screenStart);
  inputRedirected_ = !platform_.streams.InputIsConsole();
  outputRedirected_ = !platform_.streams.OutputIsConsole();
  platform_.streams.SuspendBreak();
  breakSuspended_ = true;
  musicStarted_ = true;
  RunSlot(hooks_.musicStart);
  RunSlot(hooks_.eventStart);
}

// NO87 asks for real arithmetic in software; a value it holds is shown
// before anything else. The arithmetic is the same either way. The value
// is anybody's text, so it is shown, never obeyed, by the terminal.
void Lifetime::AnnounceSoftwareReals() {
  const std::optional<std::string> no87 = platform_.environment.Get("NO87");
  if (!no87) {
    return;
  }
  const std::size_t first = no87->find_first_not_of(' ');
  if (first != std::string::npos) {
    platform_.streams.WriteOutput(VisibleText(no87->substr(first)) + "\r\n");
  }
}

void Lifetime::EndProgram() {
  Terminate(0);
}

void Lifetime::RunError(int code, CallSite site) {
  pendingError_ = code;
  WriteReport(code, site);
  RunSlot(options_.afterReport);
  Terminate(ExitCodeOf(code));
}

void Lifetime::StartupError(std::uint16_t messageNumber) {
  platform_.streams.WriteOutput("\r\n" + std::string(MessageText(messageNumber)) + "\r\n");
  terminating_ = true;
  int exitCode = kStartupErrorExitCode;
  if (musicStarted_) {
    RunEndSlot(hooks_.musicEnd, exitCode);
  }
  RunEndSlot(hooks_.screenEnd, exitCode);
  if (breakSuspended_) {
    platform_.streams.RestoreBreak();
  }
  throw ProgramEnd{exitCode};
}

void Lifetime::WriteReport(int code, CallSite site) {
  std::string report = "\r\n";
  report += ErrorText(code);
  report += MessageText(kMessageIn);
  report += MessageText(kMessageModule);
  report += kModuleName;
  report += MessageText(kMessageAtAddress);
  report += Hex4(site.segment) + ":" + Hex4(site.offset);
  report += "\r\n";
  platform_.streams.WriteOutput(report);
}

// Keys typed while the report was being read out are not taken as the
// answer: the pause lets the last of them arrive, then they are dropped.
void Lifetime::ShowKeyPrompt() {
  platform_.streams.WriteOutput("\r\n" + std::string(MessageText(kMessageHitAnyKey)));
  const std::int64_t until =
      platform_.clock.MonotonicNanoseconds() + std::int64_t{promptPauseMilliseconds_} * 1'000'000;
  platform_.clock.SleepUntil(until);
  while (platform_.keyboard.TakeKey()) {
  }
  platform_.keyboard.WaitKey();
  platform_.streams.WriteOutput("\r\n");
}

// A failure raised by a slot while the program is ending must not skip the
// steps after it: the terminal and the Ctrl+C setting are always given back.
void Lifetime::RunEndSlot(const std::function<void()>& slot, int& exitCode) {
  try {
    RunSlot(slot);
  } catch (const ProgramEnd& inner) {
    if (exitCode == 0) {
      exitCode = inner.exitCode;
    }
  }
}

void Lifetime::Terminate(int exitCode) {
  if (terminating_) {
    // A failure inside the termination itself: back to the step it broke.
    throw ProgramEnd{exitCode};
  }
  terminating_ = true;
  RunEndSlot(hooks_.musicEnd, exitCode);
  if (pendingError_ && options_.keyPrompt && !inputRedirected_ && !outputRedirected_) {
    ShowKeyPrompt();
  }
  RunEndSlot(hooks_.screenEnd, exitCode);
  if (breakSuspended_) {
    platform_.streams.RestoreBreak();
  }
  throw ProgramEnd{exitCode};
}

}  // namespace velqua
