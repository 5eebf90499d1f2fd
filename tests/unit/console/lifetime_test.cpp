/*
 * Follows a program from StartProgram to its exit code: the order of the hooks, the error report,
 * the key prompt and the release of the console. The tests put lambdas into the hook slots and
 * look at the virtual streams, keyboard and clock as each hook runs, which shows the order of
 * steps that the final output cannot. Errors are raised with RunError or by a thrown bad_alloc. A
 * run with both streams on the console waits for a key after its report, so a test either
 * redirects a stream or scripts a key.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "tests/unit/console/console_rig.h"

namespace velqua {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

std::string Report(const std::string& message, const std::string& address) {
  return "\r\n" + message + " in module VELQUA   at address " + address + "\r\n";
}

const std::string kPrompt = "\r\nHit any key to return to system\r\n";

TEST(Lifetime, PlainEndExitsWithZeroAndNoOutput) {
  ConsoleRig rig;
  EXPECT_EQ(rig.Run([] {}), 0);
  EXPECT_EQ(rig.machine.streams.output, "");
  EXPECT_TRUE(rig.console.lifetime.terminating);
  EXPECT_FALSE(rig.console.lifetime.pendingError.has_value());
  EXPECT_FALSE(rig.machine.streams.breakSuspended);
}

TEST(Lifetime, StartAndEndRunTheirStepsInOrder) {
  ConsoleRig rig;
  std::vector<std::string> steps;
  Lifetime& lifetime = rig.console.lifetime;
  // The recorder adds + if Break was suspended when the step ran and - if not, so the list also
  // shows how long the suspension lasts.
  const auto record = [&](const char* name) {
    return [&steps, name, &rig] {
      steps.push_back(std::string(name) + (rig.machine.streams.breakSuspended ? "+" : "-"));
    };
  };
  lifetime.hooks = LifetimeHooks{record("screen start"), record("music start"),
                                 record("event start"), record("music end"), record("screen end")};
  // Replaces the recorder in this slot to show that redirection is already known when the music
  // starts.
  lifetime.hooks.musicStart = [&] {
    steps.push_back(lifetime.inputRedirected ? "music start, input redirected"
                                             : "music start, input console");
  };
  rig.machine.streams.inputIsConsole = false;
  EXPECT_EQ(rig.Run([&] { steps.push_back("main"); }), 0);
  // Break is still live at the screen start, suspended by the event start and through both end
  // steps, and released after the last one.
  EXPECT_EQ(steps, (std::vector<std::string>{"screen start-", "music start, input redirected",
                                             "event start+", "main", "music end+", "screen end+"}));
  EXPECT_FALSE(rig.machine.streams.breakSuspended);
}

TEST(Lifetime, EmptySlotsAreSkipped) {
  ConsoleRig rig;
  rig.console.lifetime.hooks = LifetimeHooks{};
  EXPECT_EQ(rig.Run([] {}), 0);
}

struct ReportCase {
  int code;
  CallSite site;
  std::string expected;
};

TEST(Lifetime, ReportIsWrittenByteForByte) {
  // Small halves of the address are padded to four digits, as in 00C4 and 0009. Codes 1 and 255
  // have no text but keep their own exit code.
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
    EXPECT_EQ(rig.console.lifetime.pendingError, c.code);
  }
}

TEST(Lifetime, ExitCodeOfAnErrorIsNeverZero) {
  // Cut to eight bits, 256 would become 0 and read as success; these codes end as 255 instead.
  for (const int code : {0, 256, -1}) {
    ConsoleRig rig;
    rig.machine.streams.outputIsConsole = false;
    EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(code, CallSite{}); }), 255) << code;
    EXPECT_NE(rig.machine.streams.output.find("Unprintable error"), std::string::npos);
  }
}

TEST(Lifetime, KeyPromptDiscardsKeysTypedBeforeItAndWaitsForOne) {
  ConsoleRig rig;
  VirtualKeyboard& keyboard = rig.machine.keyboard;
  keyboard.Type(PcKey{'a', 30});                 // typed before the error
  keyboard.Script(10'000'000, PcKey{'b', 48});   // during the pause
  keyboard.Script(3 * kSecond, PcKey{3, 46});    // the answer: Ctrl+C
  keyboard.Script(4 * kSecond, PcKey{'z', 44});  // after the end
  std::string outputAtMusicEnd;
  std::string outputAtScreenEnd;
  Lifetime& lifetime = rig.console.lifetime;
  lifetime.hooks.musicEnd = [&] {
    EXPECT_TRUE(lifetime.terminating) << "the first step of the end";
    outputAtMusicEnd = rig.machine.streams.output;
  };
  // Copies of the output taken inside the hooks place the prompt between the end of the music and
  // the end of the screen.
  lifetime.hooks.screenEnd = [&] { outputAtScreenEnd = rig.machine.streams.output; };
  const int code = rig.Run([&] { lifetime.RunError(53, CallSite{0x1234, 0x0042}); });
  EXPECT_EQ(code, 53);
  EXPECT_EQ(rig.machine.streams.output, Report("File not found", "1234:0042") + kPrompt);
  EXPECT_EQ(outputAtMusicEnd, Report("File not found", "1234:0042"))
      << "the music stops before the prompt";
  EXPECT_EQ(outputAtScreenEnd, rig.machine.streams.output) << "the cursor comes back after it";
  EXPECT_GE(rig.machine.now, 3 * kSecond) << "the first key after the pause ends the wait";
  EXPECT_LT(rig.machine.now, 4 * kSecond);
  // The keys a and b were discarded and Ctrl+C was taken as the answer; z is not due until four
  // seconds.
  EXPECT_EQ(keyboard.Waiting(), 0u);
}

TEST(Lifetime, NoKeyPromptWhenEitherStreamIsRedirected) {
  for (const bool inputRedirected : {false, true}) {
    ConsoleRig rig;
    // The first pass redirects output and the second input, so either one alone must suppress the
    // prompt.
    rig.machine.streams.inputIsConsole = !inputRedirected;
    rig.machine.streams.outputIsConsole = inputRedirected;
    // A key that would answer a prompt: a mistaken wait then ends at one second and fails the time
    // check instead of hanging the test.
    rig.machine.keyboard.Script(kSecond, PcKey{'a', 30});
    EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(5, CallSite{1, 2}); }), 5);
    EXPECT_EQ(rig.machine.streams.output, Report("Illegal function call", "0001:0002"));
    EXPECT_LT(rig.machine.now, kSecond) << "no wait";
  }
}

TEST(Lifetime, ErrorFromAnOperationReportsTheCallersSite) {
  ConsoleRig rig;
  rig.machine.streams.outputIsConsole = false;
  const std::source_location here = std::source_location::current();
  EXPECT_EQ(rig.Run([&] { rig.console.lifetime.RunError(5, here); }), 5);
  const CallSite site = CallSiteOf(here);
  // Four digits, a colon, four digits and the terminating zero make ten.
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", site.segment, site.offset);
  EXPECT_EQ(rig.machine.streams.output, Report("Illegal function call", address));
}

TEST(Lifetime, CallSitesAreFixedPairsApartFromEachOther) {
  std::vector<CallSite> sites;
  // Both passes evaluate the same place in the source, so they must give the same pair; the call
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
  // Leading spaces are dropped and trailing ones kept. Control bytes appear in caret form, 1Bh as
  // ^[ and 07h as ^G, so the terminal does not act on them. A blank, empty or unset value prints
  // nothing, not even a line end.
  const Case cases[] = {{"  soft reals", "soft reals\r\n"},
                        {"x ", "x \r\n"},
                        {"\x1b]0;INJECTED\x07\x1b[?1049h", "^[]0;INJECTED^G^[[?1049h\r\n"},
                        {"   ", ""},
                        {"", ""},
                        {std::nullopt, ""}};
  for (const Case& c : cases) {
    ConsoleRig rig;
    if (c.value) {
      rig.machine.environment.variables["NO87"] = *c.value;
    }
    rig.machine.streams.outputIsConsole = false;
    rig.console.lifetime.hooks.screenStart = [&] {
      EXPECT_EQ(rig.machine.streams.output, c.shown) << "before the screen is taken over";
    };
    rig.Run([&] { rig.console.lifetime.RunError(5, CallSite{}); });
    EXPECT_EQ(rig.machine.streams.output, c.shown + Report("Illegal function call", "0000:0000"));
  }
}

TEST(Lifetime, FailureDuringTheEndStillGivesEverythingBack) {
  ConsoleRig rig;
  rig.machine.streams.outputIsConsole = false;
  bool screenEnded = false;
  // The error strikes while a plain end is already under way: the exit code turns from 0 to 7, and
  // the screen end must still run.
  rig.console.lifetime.hooks.musicEnd = [&] { rig.console.lifetime.RunError(7, CallSite{}); };
  rig.console.lifetime.hooks.screenEnd = [&] { screenEnded = true; };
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
  // A bad_alloc carries no call site, so the report shows the address 0000:0000.
  const std::string outOfMemory = Report("Out of memory", "0000:0000") + kPrompt;
  const Case cases[] = {
      {"screen start", kStartupErrorExitCode, "\r\nOut of memory\r\n"},
      {"music start", 7, outOfMemory},
      {"event start", 7, outOfMemory},
      {"main", 7, outOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    ConsoleRig rig;
    LifetimeHooks& hooks = rig.console.lifetime.hooks;
    const std::string failing = c.failing;
    const auto refuse = [] { throw std::bad_alloc(); };
    if (failing == "screen start") {
      hooks.screenStart = refuse;
    } else if (failing == "music start") {
      hooks.musicStart = refuse;
    } else if (failing == "event start") {
      hooks.eventStart = refuse;
    }
    // This key is there before the prompt and gets discarded; the one scripted for one second
    // answers it.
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
    // A refusal in a start hook must keep the main procedure from running.
    EXPECT_EQ(mainRan, failing == "main");
    EXPECT_EQ(rig.machine.streams.output, c.output);
    // After error 7 both keys are gone. The start-up failure never prompts, so the first key is
    // left and the second has not arrived yet.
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
  // The display is given back with the cursor where the program had set it, whatever was reported
  // in between.
  EXPECT_EQ(rig.machine.display.givenBack, (CellPosition{4, 9}));
}

}  // namespace
}  // namespace velqua
