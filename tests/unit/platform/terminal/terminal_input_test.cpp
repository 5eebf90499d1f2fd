// The terminal's bytes sorted by what they are, on times the test gives:
// keys in order, the cursor report awaited and the replies that come
// before it, and a late report still known for what it is, up to the
// nanosecond its time ends.
#include "platform/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqua {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr PcKey kQ{'q', 16};
constexpr PcKey kShiftF3{0, 86};
constexpr PcKey kEsc{27, 1};

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<PcKey> TakeKeys(TerminalInput& input) {
  std::vector<PcKey> keys;
  while (auto key = input.TakeKey()) {
    keys.push_back(*key);
  }
  return keys;
}

TEST(TerminalInput, KeysAroundAReportStayInOrderAndTheReportGoesToItsWait) {
  TerminalInput input({});
  input.BeginReport(kSecond);
  input.Feed(Bytes("a\x1b[12;34Rq"), 10);
  input.Sort(10);
  EXPECT_TRUE(input.ReportOverAt(10));
  EXPECT_EQ(input.EndReport(), (CellPosition{12, 34}));
  EXPECT_EQ(TakeKeys(input), (std::vector<PcKey>{{'a', 30}, kQ}));
  EXPECT_EQ(input.EndReport(), std::nullopt);  // taken once
}

// Replies are the answers only while the report is awaited and before it
// comes.
TEST(TerminalInput, StatusRepliesAreThoseBeforeTheAwaitedReport) {
  struct Case {
    const char* name;
    bool awaited;
    std::string_view bytes;
    std::vector<std::string> replies;
  };
  const Case cases[] = {
      {"two replies, then the report",
       true,
       "\x1bP1$r0m\x1b\\\x1bP>|kitty\x1b\\\x1b[1;1R",
       {"1$r0m", ">|kitty"}},
      {"a reply after the report", true, "\x1b[1;1R\x1bP1$r0m\x1b\\", {}},
      {"a reply with no report asked for", false, "\x1bP1$r0m\x1b\\", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalInput input({});
    input.BeginReport(kSecond);
    input.Feed(Bytes("\x1bPold\x1b\\\x1b[1;1R"), 0);
    input.Sort(0);
    input.EndReport();
    EXPECT_EQ(input.TakeStatusReplies(), std::vector<std::string>{"old"});
    input.Feed(Bytes("\x1bPstray\x1b\\"), 0);  // none awaited: dropped
    input.Sort(0);
    if (c.awaited) {
      input.BeginReport(kSecond);
    }
    input.Feed(Bytes(c.bytes), 1);
    input.Sort(1);
    input.EndReport();
    EXPECT_EQ(input.TakeStatusReplies(), c.replies);
    EXPECT_TRUE(TakeKeys(input).empty());
  }
}

// A reply that comes after the wait is dropped while it may still be the
// late answer, and is Shift+F3 from the nanosecond that time is over.
TEST(TerminalInput, ALateReportIsDroppedUntilItsTimeEnds) {
  constexpr std::int64_t kDeadline = 20'000'000;
  struct Case {
    std::int64_t at;
    std::vector<PcKey> keys;
  };
  const Case cases[] = {
      {kDeadline, {}},
      {kDeadline + kLateReportNanoseconds - 1, {}},
      {kDeadline + kLateReportNanoseconds, {kShiftF3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    TerminalInput input({});
    input.BeginReport(kDeadline);
    input.Sort(kDeadline);
    EXPECT_TRUE(input.ReportOverAt(kDeadline));
    EXPECT_FALSE(input.ReportOverAt(kDeadline - 1));
    EXPECT_EQ(input.EndReport(), std::nullopt);
    input.Feed(Bytes("\x1b[1;2R"), c.at);
    input.Sort(c.at);
    EXPECT_EQ(TakeKeys(input), c.keys);
  }
}

TEST(TerminalInput, NoReportAskedForIsShiftF3) {
  TerminalInput input({});
  input.Feed(Bytes("\x1b[1;2R"), 0);
  input.Sort(0);
  EXPECT_EQ(TakeKeys(input), (std::vector<PcKey>{kShiftF3}));
}

// While the report is awaited, the next look is at its deadline, or at a
// lone Esc's own deadline when that comes first; the Esc is a key then.
TEST(TerminalInput, TheReportsWaitLooksAgainAtTheFirstDeadline) {
  TerminalInput input({});
  input.BeginReport(100'000'000);
  EXPECT_EQ(input.ReportWaitUntil(), 100'000'000);
  input.Feed(Bytes("\x1b"), 50'000'000);
  input.Sort(50'000'000);
  EXPECT_EQ(input.ReportWaitUntil(), 75'000'000);
  input.Sort(74'999'999);
  EXPECT_FALSE(input.HasKey());
  input.Sort(75'000'000);
  EXPECT_EQ(TakeKeys(input), (std::vector<PcKey>{kEsc}));
  EXPECT_EQ(input.ReportWaitUntil(), 100'000'000);
  input.BeginReport(60'000'000);
  input.Feed(Bytes("\x1b"), 50'000'000);
  EXPECT_EQ(input.ReportWaitUntil(), 60'000'000);
}

TEST(CursorReportWait, AReportNotAwaitedIsDropped) {
  CursorReportWait wait;
  wait.Offer({3, 4});
  EXPECT_FALSE(wait.HasReport());
  EXPECT_FALSE(wait.RecognisedAt(0));
  wait.Begin(10);
  EXPECT_TRUE(wait.RecognisedAt(0));
  wait.Offer({3, 4});
  EXPECT_EQ(wait.End(), (CellPosition{3, 4}));
  wait.Offer({5, 6});
  EXPECT_FALSE(wait.HasReport());
}

}  // namespace
}  // namespace velqua
