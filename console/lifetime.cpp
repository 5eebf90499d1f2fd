#include "console/lifetime.h"

#include <cstdio>

#include "console/error_messages.h"

namespace velqua {

namespace {

void RunSlot(const std::function<void()>& slot) {
  if (slot) {
    slot();
  }
}

std::string Hex4(std::uint16_t value) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

Lifetime::Lifetime(Platform& platform) : platform_(platform) {}

int Lifetime::StartProgram(const std::function<void()>& mainProcedure) {
  try {
    // Real arithmetic: an NO87 with a value announces itself first.
    if (auto no87 = platform_.environment.Get("NO87")) {
      const auto first = no87->find_first_not_of(' ');
      if (first != std::string::npos) {
        platform_.streams.WriteOutput(no87->substr(first) + "\r\n");
      }
    }
    RunSlot(hooks.screenStart);
    inputRedirected = !platform_.streams.InputIsConsole();
    outputRedirected = !platform_.streams.OutputIsConsole();
    platform_.streams.SuspendBreak();
    breakSuspended_ = true;
    RunSlot(hooks.musicStart);
    RunSlot(hooks.eventStart);
    mainProcedure();
    EndProgram();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}

void Lifetime::EndProgram() { Terminate(0); }

void Lifetime::RunError(int code, CallSite site) {
  pendingError = code;
  WriteReport(code, site);
  // A failure is not reported to the caller as success: the exit status is
  // the error's code.
  Terminate(code);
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

void Lifetime::ShowKeyPrompt() {
  platform_.streams.WriteOutput(std::string("\r\n") + std::string(MessageText(kMessageHitAnyKey)));
  const auto until = platform_.clock.MonotonicNanoseconds() +
                     std::int64_t{promptPauseMilliseconds_} * 1'000'000;
  platform_.clock.SleepUntil(until);
  while (platform_.keyboard.TakeKey()) {
  }
  platform_.keyboard.WaitKey();
  platform_.streams.WriteOutput("\r\n");
}

void Lifetime::Terminate(int exitCode) {
  if (terminating) {
    // A failure inside the termination itself: finish without a second round.
    throw ProgramEnd{exitCode};
  }
  terminating = true;
  RunSlot(hooks.musicEnd);
  if (pendingError && !inputRedirected && !outputRedirected) {
    ShowKeyPrompt();
  }
  RunSlot(hooks.screenEnd);
  if (breakSuspended_) {
    platform_.streams.RestoreBreak();
  }
  throw ProgramEnd{exitCode};
}

}  // namespace velqua
