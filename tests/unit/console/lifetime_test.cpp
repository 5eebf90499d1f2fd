/*
 * Runs the program's start, end and error paths on a simulated machine and checks exit codes,
 * output bytes and the order of steps. StartProgram runs the start hooks and then the body;
 * EndProgram or RunError ends it, the end hooks run, and StartProgram returns the exit code.
 * ConsoleRig brings the whole console, LifetimeRig a bare Lifetime whose hooks a test sets before
 * Run. An error with both streams on the console waits for a key, so such a test must script one
 * or redirect a stream.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/unit/console/console_rig.h"

namespace velqua {
namespace {

// One second as the simulated clock and the keyboard's script count it, in nanoseconds.
constexpr std::int64_t kSecond = 1'000'000'000;

// The run of blanks after the module's name belongs to the expected bytes, since the output is
// compared whole.
std::string Report(const std::string& message, const std::string& address) {
  return "\r\n" + message + " in module VELQUA   at address " + address + "\r\n";
}

// Follows the report only where a key is waited for; with a redirected stream the report stands
// alone.
const std::string kPrompt = "\r\nHit any key to return to system\r\n";

// A lifetime on its own, with the slots and the hint the test fills in;
// each is looked up as it runs.
struct LifetimeRig {
  // Members are built in this order and destroyed in reverse. The lifetime comes last because it
  // is built from the platform, which is made from the machine, and its hooks reach into the slots
  // above it.
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  LifetimeHooks hooks;
  std::function<void()> afterReport;
  // The options say whether an error asks for a key, and what runs between the report and that
  // prompt.
  Lifetime lifetime{platform, Forwarding(), LifetimeOptions{true, [this] { Call(afterReport); }}};

  // EndProgram follows the body, so a body that simply returns takes the plain end with exit code
  // 0.
  int Run(const std::function<void()>& body) {
    return lifetime.StartProgram([&] {
      body();
      lifetime.EndProgram();
    });
  }

 private:
  // Calling an empty std::function throws, so a slot the test left unset is passed over here.
  static void Call(const std::function<void()>& slot) {
    if (slot) {
      slot();
    }
  }
  // Each wrapper looks its slot up when it is called, so a test can assign hooks after the
  // lifetime is built. The wrappers hold the rig's address, so the rig must stay where it was
  // made.
  LifetimeHooks Forwarding() {
    return LifetimeHooks{[this] { Call(hooks.screenStart); }, [this] { Call(hooks.musicStart); },
                         [this] { Call(hooks.eventStart); }, [this] { Call(hooks.musicEnd); },
                         [this] { Call(hooks.screenEnd); }};
  }
};

TEST(Lifetime, PlainEndExitsWithZeroAndNoOutput) {
  ConsoleRig rig;
  EXPECT_EQ(rig.Run([] {}), 0);
  EXPECT_EQ(rig.machine.streams.output, "");
  EXPECT_TRUE(rig.console.lifetime.terminating());
  EXPECT_FALSE(rig.console.lifetime.pendingError().has_value());
  EXPECT_FALSE(rig.machine.streams.breakSuspended);
}

TEST(Lifetime, StartAndEndRunTheirStepsInOrder) {
  LifetimeRig rig;
  std::vector<std::string> steps;
  Lifetime& lifetime = rig.lifetime;
  // Each step notes whether break is suspended while it runs, + for yes and - for no. The list
  // expected below shows the suspension in force from the event start through the screen end.
  const auto record = [&](const char* name) {
    return [&steps, name, &rig] {
      steps.push_back(std::string(name) + (rig.machine.streams.breakSuspended ? "+" : "-"));
    };
  };
  rig.hooks = LifetimeHooks{record("screen start"), record("music start"), record("event start"),
                            record("music end"), record("screen end")};
  // This step reads the redirection flag in place of the break state, as the flag must already be
  // settled when the music starts.
  rig.hooks.musicStart = [&] {
    steps.push_back(lifetime.inputRedirected() ? "music start, input redirected"
                                               : "music start, input console");
  };
  rig.machine.streams.inputIsConsole = false;
  EXPECT_EQ(rig.Run([&] { steps.push_back("main"); }), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"screen start-", "music start, input redirected",
                                             "event start+", "main", "music end+", "screen end+"}));
  EXPECT_FALSE(rig.machine.streams.breakSuspended);
}

TEST(Lifetime, EmptySlotsAreSkipped) {
  // The empty hooks go straight to Lifetime here; the wrappers of LifetimeRig are never empty and
  // would hide the case.
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Lifetime lifetime(platform, LifetimeHooks{});
  EXPECT_EQ(lifetime.StartProgram([&] { lifetime.EndProgram(); }), 0);
  // Redirected output keeps the error from waiting for a key that nothing here would supply. The
  // first lifetime has ended, so the error gets one of its own.
  machine.streams.outputIsConsole = false;
  Lifetime failing(platform, LifetimeHooks{});
  EXPECT_EQ(failing.StartProgram([&] { failing.RunError(5, CallSite{}); }), 5);
}

struct ReportCase {
  int code;
  CallSite site;
  std::string expected;
};

TEST(Lifetime, ReportIsWrittenByteForByte) {
  // Segment and offset are each written as four upper-case hex digits with leading zeros, 9 as
  // 0009. A code without a text of its own, such as 1, is reported as unprintable but is still the
  // exit code.
  const ReportCase cases[] = {
      {53, {0x1A2B, 0x00C4}, Report("File not found", "1A2B:00C4")},
      {5, {0x0000, 0xFFFF}, Report("Illegal function call", "0000:FFFF")},
      {6, {0xABCD, 0x0009}, Report("Overflow", "ABCD:0009")},
      {76, {0x1000, 0x1000}, Report("Path not found", "1000:1000")},
      {1, {0x1234, 0x5678}, Report("Unprintable error", "1234:5678")},
      {255, {0x1234, 0x5678}, Report("Unprintable error", "1234:5678")},
  };
  for (const ReportCase& c : cases) {
    ConsoleRig rig;
    rig.machine.streams.outputIsConsole = false;
    EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(c.code, c.site); }), c.code);
    EXPECT_EQ(rig.machine.streams.output, c.expected);
    EXPECT_EQ(rig.console.lifetime.pendingError(), c.code);
  }
}

TEST(Lifetime, ExitCodeOfAnErrorIsNeverZero) {
  // In eight bits 0 and 256 are both 0, which a caller would take for success, and -1 is 255. All
  // three must come out as 255.
  for (const int code : {0, 256, -1}) {
    ConsoleRig rig;
    rig.machine.streams.outputIsConsole = false;
    EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(code, CallSite{}); }), 255) << code;
    EXPECT_NE(rig.machine.streams.output.find("Unprintable error"), std::string::npos);
  }
}

TEST(Lifetime, KeyPromptDiscardsKeysTypedBeforeItAndWaitsForOne) {
  LifetimeRig rig;
  SimulatedKeyboard& keyboard = rig.machine.keyboard;
  keyboard.Type(PcKey{'a', 30});                 // typed before the error
  keyboard.Script(10'000'000, PcKey{'b', 48});   // during the pause
  keyboard.Script(3 * kSecond, PcKey{3, 46});    // the answer: Ctrl+C
  keyboard.Script(4 * kSecond, PcKey{'z', 44});  // after the end
  std::string outputAtMusicEnd;
  std::string outputAtScreenEnd;
  Lifetime& lifetime = rig.lifetime;
  // The output is copied inside each end hook because it goes on growing, and the copies show
  // which step came before the prompt.
  rig.hooks.musicEnd = [&] {
    EXPECT_TRUE(lifetime.terminating()) << "the first step of the end";
    outputAtMusicEnd = rig.machine.streams.output;
  };
  rig.hooks.screenEnd = [&] { outputAtScreenEnd = rig.machine.streams.output; };
  const int code = rig.Run([&] { lifetime.RunError(53, CallSite{0x1234, 0x0042}); });
  EXPECT_EQ(code, 53);
  EXPECT_EQ(rig.machine.streams.output, Report("File not found", "1234:0042") + kPrompt);
  EXPECT_EQ(outputAtMusicEnd, Report("File not found", "1234:0042"))
      << "the music stops before the prompt";
  EXPECT_EQ(outputAtScreenEnd, rig.machine.streams.output) << "the cursor comes back after it";
  EXPECT_GE(rig.machine.now, 3 * kSecond) << "the first key after the pause ends the wait";
  EXPECT_LT(rig.machine.now, 4 * kSecond);
  // None waits because the first two keys were discarded and Ctrl+C was taken as the answer; the
  // key due at four seconds has not arrived yet.
  EXPECT_EQ(keyboard.Waiting(), 0u);
}

// What the program around the show adds about a failure comes between the
// report and the key prompt, so that it can be read while the prompt waits;
// it does not run on a plain end, and neither text changes.
TEST(Lifetime, AfterTheReportComesBeforeThePrompt) {
  for (const bool error : {true, false}) {
    LifetimeRig rig;
    // In the error round this key answers the prompt; without it the wait would have nothing to
    // end it. The plain round never asks for it.
    rig.machine.keyboard.Script(kSecond, PcKey{'a', 30});
    std::vector<std::string> outputAfterReport;
    Lifetime& lifetime = rig.lifetime;
    rig.afterReport = [&] {
      outputAfterReport.push_back(rig.machine.streams.output);
      rig.machine.streams.WriteError("the hint\n");
    };
    rig.Run([&] {
      if (error) {
        lifetime.RunError(53, CallSite{0x1234, 0x0042});
      }
    });
    if (!error) {
      EXPECT_TRUE(outputAfterReport.empty());
      EXPECT_EQ(rig.machine.streams.error, "");
      continue;
    }
    // The single element shows that the hook ran once, with the report already written and the
    // prompt still to come.
    EXPECT_EQ(outputAfterReport, std::vector<std::string>{Report("File not found", "1234:0042")});
    EXPECT_EQ(rig.machine.streams.output, Report("File not found", "1234:0042") + kPrompt);
    EXPECT_EQ(rig.machine.streams.error, "the hint\n");
  }
}

TEST(Lifetime, NoKeyPromptWhenEitherStreamIsRedirected) {
  for (const bool inputRedirected : {false, true}) {
    ConsoleRig rig;
    // Just one stream is redirected in each round: the output in the first, the input in the
    // second.
    rig.machine.streams.inputIsConsole = !inputRedirected;
    rig.machine.streams.outputIsConsole = inputRedirected;
    // If a prompt came after all, this key would end its wait with the clock at one second or
    // later, which the last check would catch.
    rig.machine.keyboard.Script(kSecond, PcKey{'a', 30});
    EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(5, CallSite{1, 2}); }), 5);
    EXPECT_EQ(rig.machine.streams.output, Report("Illegal function call", "0001:0002"));
    EXPECT_LT(rig.machine.now, kSecond) << "no wait";
  }
}

// Where nobody could answer it, the program asks for no prompt though both
// streams are the console; the report and the hint are still written.
TEST(Lifetime, NoKeyPromptWhenTheProgramAsksForNone) {
  // Built by hand, because LifetimeRig's options always turn the prompt on.
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  machine.keyboard.Script(kSecond, PcKey{'a', 30});
  Lifetime lifetime(platform, LifetimeHooks{},
                    LifetimeOptions{false, [&] { machine.streams.WriteError("the hint\n"); }});
  EXPECT_EQ(lifetime.StartProgram([&] { lifetime.RunError(5, CallSite{1, 2}); }), 5);
  EXPECT_EQ(machine.streams.output, Report("Illegal function call", "0001:0002"));
  EXPECT_EQ(machine.streams.error, "the hint\n");
  EXPECT_FALSE(lifetime.inputRedirected() || lifetime.outputRedirected());
  EXPECT_LT(machine.now, kSecond) << "no wait";
  EXPECT_EQ(machine.keyboard.Waiting(), 0u) << "the key is still to come, not taken";
}

TEST(Lifetime, ErrorFromAnOperationReportsTheCallersSite) {
  ConsoleRig rig;
  rig.machine.streams.outputIsConsole = false;
  // The location is taken once and serves both the error and the expected address; a second call
  // to current would name another place.
  const std::source_location here = std::source_location::current();
  EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(5, here); }), 5);
  const CallSite site = CallSiteOf(here);
  // Four digits, a colon and four digits make nine characters, and the tenth is the closing zero.
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", site.segment, site.offset);
  EXPECT_EQ(rig.machine.streams.output, Report("Illegal function call", address));
}

TEST(Lifetime, CallSitesAreFixedPairsApartFromEachOther) {
  std::vector<CallSite> sites;
  // Both passes go through the same place in the source and must give the same pair; the call
  // after the loop stands elsewhere and must differ.
  for (int pass = 0; pass < 2; ++pass) {
    sites.push_back(CallSiteOf(std::source_location::current()));
  }
  const CallSite other = CallSiteOf(std::source_location::current());
  EXPECT_EQ(sites[0], sites[1]);
  EXPECT_NE(sites[0], other);
}

TEST(Lifetime, No87ValueIsShownBeforeAnythingElse) {
  struct Case {
    std::optional<std::string> value;
    std::string shown;
  };
  // Leading blanks are dropped and trailing ones kept. Control characters are shown as a caret and
  // a character, escape (1Bh) as ^[ and bell (07h) as ^G, so the terminal does not act on them.
  // With nothing left to show, not even a line break is written.
  const Case cases[] = {{"  soft reals", "soft reals\r\n"},
                        {"x ", "x \r\n"},
                        {"\x1b]0;INJECTED\x07\x1b[?1049h", "^[]0;INJECTED^G^[[?1049h\r\n"},
                        {"   ", ""},
                        {"", ""},
                        {std::nullopt, ""}};
  for (const Case& c : cases) {
    LifetimeRig rig;
    if (c.value) {
      rig.machine.environment.variables["NO87"] = *c.value;
    }
    rig.machine.streams.outputIsConsole = false;
    rig.hooks.screenStart = [&] {
      EXPECT_EQ(rig.machine.streams.output, c.shown) << "before the screen is taken over";
    };
    rig.Run([&] { rig.lifetime.RunError(5, CallSite{}); });
    EXPECT_EQ(rig.machine.streams.output, c.shown + Report("Illegal function call", "0000:0000"));
  }
}

TEST(Lifetime, FailureDuringTheEndStillGivesEverythingBack) {
  LifetimeRig rig;
  rig.machine.streams.outputIsConsole = false;
  bool screenEnded = false;
  // The error comes from a step of the end itself, after a body that ended plainly. Its code 7
  // takes the place of 0, and the steps still to come, the screen's end and the return of break,
  // must run all the same.
  rig.hooks.musicEnd = [&] { rig.lifetime.RunError(7, CallSite{}); };
  rig.hooks.screenEnd = [&] { screenEnded = true; };
  EXPECT_EQ(rig.Run([] {}), 7);
  EXPECT_TRUE(screenEnded);
  EXPECT_FALSE(rig.machine.streams.breakSuspended);
}

// Storage refused before the music start slot is the start-up's own failure:
// its text alone, no prompt, exit 1. From the note queue's set-up on it is
// error 7 with its report and prompt.
TEST(Lifetime, StorageRefusedIsAStartupErrorOnlyBeforeTheMusicStarts) {
  struct Case {
    const char* failing;
    int exitCode;
    std::string output;
  };
  // A refusal of storage comes as an exception without a call site, so its report carries the
  // address 0000:0000.
  const std::string outOfMemory = Report("Out of memory", "0000:0000") + kPrompt;
  const Case cases[] = {
      {"screen start", kStartupErrorExitCode, "\r\nOut of memory\r\n"},
      {"music start", 7, outOfMemory},
      {"event start", 7, outOfMemory},
      {"main", 7, outOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    LifetimeRig rig;
    LifetimeHooks& hooks = rig.hooks;
    const std::string failing = c.failing;
    // This is what operator new throws when it fails, so a shortage can be staged at an exact step
    // without using up memory.
    const auto refuse = [] { throw std::bad_alloc(); };
    if (failing == "screen start") {
      hooks.screenStart = refuse;
    } else if (failing == "music start") {
      hooks.musicStart = refuse;
    } else if (failing == "event start") {
      hooks.eventStart = refuse;
    }
    rig.machine.keyboard.Type(PcKey{'a', 30});
    rig.machine.keyboard.Script(kSecond, PcKey{'b', 48});
    bool mainRan = false;
    EXPECT_EQ(rig.Run([&] {
      mainRan = true;
      if (failing == "main") {
        refuse();
      }
    }),
              c.exitCode);
    // A failure in any start hook must keep the body from running at all.
    EXPECT_EQ(mainRan, failing == "main");
    EXPECT_EQ(rig.machine.streams.output, c.output);
    // After a prompt both keys are gone, the typed one discarded and the scripted one taken as the
    // answer. The start-up error reads no key: the typed one still waits, and the other is not due
    // before one second.
    EXPECT_EQ(rig.machine.keyboard.Waiting(), c.exitCode == 7 ? 0u : 1u) << "the prompt's key";
    EXPECT_FALSE(rig.machine.streams.breakSuspended);
  }
}

TEST(Lifetime, ScreenComesBackAfterAReport) {
  ConsoleRig rig;
  rig.machine.streams.outputIsConsole = false;
  rig.Run([&] {
    rig.console.screen.SetCursor(4, 9, 1);
    rig.console.screen.SetColor(99, 0);
  });
  // The display gets back the position the body last set, row and column unchanged by the report.
  EXPECT_EQ(rig.machine.display.givenBack, (CellPosition{4, 9}));
}

}  // namespace
}  // namespace velqua
