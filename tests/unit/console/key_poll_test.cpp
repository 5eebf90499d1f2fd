/*
 * Drives PollKey from both of its sources, the virtual keyboard and redirected standard input.
 * Keyboard polls return at once, with an empty string if there is nothing to report. Redirected
 * input is read a byte at a time, and its end finishes the program from inside the poll, so those
 * tests run under Run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/unit/console/console_rig.h"

namespace velqua {
namespace {

using namespace std::string_literals;

struct PollCase {
  const char* name;
  std::vector<PcKey> typed;
  std::vector<std::string> polls;  // what each poll returns, in order
};

TEST(KeyPoll, TranslatesWaitingKeys) {
  // A key with character 0 comes back as two bytes, zero and its scan code, if that code is
  // reported. Other such keys use up a poll and give an empty string, but the Ctrl+Break entry {0,
  // 0} is passed over within the same poll, so the x behind it is returned at once.
  const PollCase cases[] = {
      {"empty buffer", {}, {""}},
      {"plain key once", {{'a', 30}}, {"a", ""}},
      {"Ctrl+C is code 3", {{3, 46}}, {"\x03", ""}},
      {"Esc", {{27, 1}}, {"\x1B"}},
      {"F1", {{0, 59}}, {"\0\x3B"s, ""}},
      {"Up", {{0, 72}}, {"\0\x48"s}},
      {"Ctrl+2", {{0, 3}}, {"\0\x03"s}},
      {"Ctrl+Break alone", {{0, 0}}, {"", ""}},
      {"Ctrl+Break then a key", {{0, 0}, {0, 0}, {'x', 45}}, {"x", ""}},
      {"Ctrl+Up is consumed", {{0, 141}, {'q', 16}}, {"", "q"}},
      {"Alt+Enter is consumed", {{0, 28}, {'q', 16}}, {"", "q"}},
      {"253 is consumed", {{253, 0}, {'q', 16}}, {"", "q"}},
      {"254 is a key", {{254, 0}}, {"\xFE"}},
      {"two keys, one each poll", {{'1', 2}, {0, 133}}, {"1", "\0\x85"s, ""}},
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleRig rig;
    for (const PcKey key : c.typed) {
      rig.machine.keyboard.Type(key);
    }
    for (const std::string& expected : c.polls) {
      EXPECT_EQ(rig.console.keys.PollKey(), expected);
    }
  }
}

TEST(KeyPoll, KeyArrivingLaterIsSeenOnceItArrives) {
  ConsoleRig rig;
  rig.machine.keyboard.Script(1'000'000'000, PcKey{'k', 37});
  EXPECT_EQ(rig.console.keys.PollKey(), "");
  // Scripted keys arrive by virtual time, so the clock has to reach one second before the key can
  // be seen.
  rig.machine.clock.SleepUntil(1'000'000'000);
  EXPECT_EQ(rig.console.keys.PollKey(), "k");
}

// The table of reported extended keys, as the keys are listed for the PC.
TEST(KeyPoll, ReportedScanCodesAreExactlyTheListedKeys) {
  std::set<int> listed = {3,  15, 71,  72,  73,  75,  77,  79,  80, 81,
                          82, 83, 114, 115, 116, 117, 118, 119, 132};
  const int altLetters[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  listed.insert(std::begin(altLetters), std::end(altLetters));
  for (const auto& [first, last] :
       {std::pair{59, 68}, {84, 93}, {94, 103}, {104, 113}, {133, 140}, {120, 131}}) {
    for (int code = first; code <= last; ++code) {
      listed.insert(code);
    }
  }
  // Checking the whole byte range finds extra codes as well as lacking ones. The counter is an int
  // because a byte would wrap at 255 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(IsReportedScanCode(static_cast<std::uint8_t>(code)), listed.contains(code)) << code;
  }
}

TEST(KeyPoll, RedirectedInputGivesOneBytePerPollThenEndsTheProgram) {
  ConsoleRig rig;
  rig.machine.streams.inputIsConsole = false;
  rig.machine.streams.input = "a\0\xFF"s;
  rig.machine.keyboard.Type(PcKey{'k', 37});
  std::vector<std::string> seen;
  const int code = rig.Run([&] {
    // The loop has no exit of its own: the poll after the last byte leaves it by ending the
    // program.
    for (;;) {
      seen.push_back(rig.console.keys.PollKey());
    }
  });
  EXPECT_EQ(code, 0);
  // From a redirected stream a zero byte is a string of its own, not the first half of an extended
  // key.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "\0"s, "\xFF"}));
  EXPECT_EQ(rig.machine.streams.output, "") << "no report";
  EXPECT_EQ(rig.machine.keyboard.Waiting(), 1u) << "the keyboard is not looked at";
}

TEST(KeyPoll, EmptyRedirectedInputEndsAtTheFirstPoll) {
  ConsoleRig rig;
  rig.machine.streams.inputIsConsole = false;
  int polls = 0;
  const int code = rig.Run([&] {
    polls++;
    rig.console.keys.PollKey();
    ADD_FAILURE() << "the poll returned";
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(rig.machine.streams.output, "");
}

}  // namespace
}  // namespace velqua
