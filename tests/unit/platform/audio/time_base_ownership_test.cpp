// Who runs the ticks, in simulated time: the device that opens in time, the
// silent time base when it does not or when it stalls, nobody once closed;
// one owner at a time, decided once.
#include "platform/audio/time_base_ownership.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velqua {
namespace {

using Owner = TimeBaseOwnership::Owner;
using Watch = TimeBaseOwnership::Watch;

// Nanoseconds in a millisecond: the stories are told in milliseconds, the ownership is asked in
// nanoseconds.
constexpr std::int64_t kMs = 1'000'000;

// One step of a story told in milliseconds.
struct Event {
  // Fail and Close reach the ownership without a time, so their atMs only places them in the story
  // for the reader.
  enum Kind { Want, Open, Fail, Call, Look, Close } kind;
  std::int64_t atMs;
  // For Open: whether the device got the ticks; for Look: what to do.
  bool claimed = false;
  // A Look that names no answer expects Wait, so only the looks where something changes spell
  // theirs out.
  Watch watch = Watch::Wait;
};

struct Story {
  std::string name;
  std::vector<Event> events;
  Owner owner;  // at the end
};

// Pairs of looks a millisecond apart pin both limits. Ticks wanted at 100 are still waited for at
// 1099 and given up at 1100, a wait of 1000 ms. A last call at 2000 is still good at 5999 and a
// stall at 6000, a limit of 4000 ms; so after a call at 6990 the look at 10'989 is the last that
// may say Wait.
const std::vector<Story> kStories = {
    {"the device opens in time",
     {{Event::Want, 0},
      {Event::Look, 10},
      {Event::Open, 40, true},
      {Event::Call, 41},
      {Event::Look, 900},
      {Event::Look, 1100}},
     Owner::Device},
    {"no device opens: the silent time base at once",
     {{Event::Want, 0}, {Event::Fail, 20}, {Event::Look, 21, false, Watch::RunSilent}},
     Owner::Silent},
    {"the wait runs out, and a device that opens after is let go",
     {{Event::Want, 100},
      {Event::Look, 1099},
      {Event::Look, 1100, false, Watch::RunSilent},
      {Event::Open, 1150, false}},
     Owner::Silent},
    {"no wait runs out before the ticks are wanted",
     {{Event::Look, 5000}, {Event::Want, 6000}, {Event::Look, 6999}, {Event::Open, 7000, true}},
     Owner::Device},
    {"a device that stops asking for samples gives the ticks over",
     {{Event::Want, 0},
      {Event::Open, 30, true},
      {Event::Call, 40},
      {Event::Call, 2000},
      {Event::Look, 5999},
      {Event::Look, 6000, false, Watch::RunSilent},
      {Event::Call, 6010},
      {Event::Look, 6020, false, Watch::RunSilent}},
     Owner::Silent},
    {"a device that asks late but within the limit keeps them",
     {{Event::Want, 0},
      {Event::Open, 30, true},
      {Event::Call, 3000},
      {Event::Call, 6990},
      {Event::Look, 7000},
      {Event::Look, 10'989}},
     Owner::Device},
    {"the stall is counted from the opening when no call came",
     {{Event::Want, 0},
      {Event::Open, 30, true},
      {Event::Look, 4029},
      {Event::Look, 4030, false, Watch::RunSilent}},
     Owner::Silent},
    {"closed while pending: nobody, and a late device is let go",
     {{Event::Want, 0},
      {Event::Close, 50},
      {Event::Look, 51, false, Watch::Stop},
      {Event::Open, 60, false},
      {Event::Look, 2000, false, Watch::Stop}},
     Owner::Closed},
    {"closed while the device plays",
     {{Event::Want, 0},
      {Event::Open, 30, true},
      {Event::Close, 500},
      {Event::Look, 9000, false, Watch::Stop}},
     Owner::Closed},
    {"closed while silent",
     {{Event::Want, 0},
      {Event::Fail, 5},
      {Event::Close, 500},
      {Event::Look, 501, false, Watch::Stop}},
     Owner::Closed},
};

TEST(TimeBaseOwnership, DecidesOnceInSimulatedTime) {
  for (const Story& story : kStories) {
    SCOPED_TRACE(story.name);
    TimeBaseOwnership ownership;
    for (const Event& event : story.events) {
      const std::int64_t now = event.atMs * kMs;
      switch (event.kind) {
        case Event::Want:
          EXPECT_TRUE(ownership.WantTicks(now));
          // The second request must be refused and must also leave the wait's start alone: were
          // the wait counted from 101 instead of 100, the look at 1100 would still say Wait and
          // its story would fail.
          EXPECT_FALSE(ownership.WantTicks(now + kMs)) << "wanted twice";
          break;
        case Event::Open:
          EXPECT_EQ(ownership.ClaimForDevice(now), event.claimed) << "at " << event.atMs;
          break;
        case Event::Fail:
          ownership.NoDevice();
          break;
        case Event::Call:
          ownership.DeviceCalled(now);
          break;
        case Event::Look:
          EXPECT_EQ(ownership.Look(now), event.watch) << "at " << event.atMs;
          break;
        case Event::Close:
          ownership.Close();
          break;
      }
    }
    // Look answers Wait both while the device is pending and while it plays, so only the owner
    // tells these two apart at a story's end.
    EXPECT_EQ(ownership.owner(), story.owner);
  }
}

// The watching side sleeps until NextLook: looking then, and not before,
// is enough to see the wait run out or the device stall.
TEST(TimeBaseOwnership, NextLookIsWhenSomethingCanChange) {
  TimeBaseOwnership ownership;
  EXPECT_EQ(ownership.NextLook(), -1) << "nothing to watch before the ticks are wanted";
  ownership.WantTicks(100 * kMs);
  EXPECT_EQ(ownership.NextLook(), 100 * kMs + TimeBaseOwnership::kDeviceWaitNanoseconds);
  // Claimed at 200 ms, well within the wait that began at 100. The rest needs the device as owner,
  // so a refusal ends the test here.
  ASSERT_TRUE(ownership.ClaimForDevice(200 * kMs));
  ownership.DeviceCalled(300 * kMs);
  // Counted from the last call at 300 ms, not from the claim at 200.
  const std::int64_t stall = 300 * kMs + TimeBaseOwnership::kStallNanoseconds;
  EXPECT_EQ(ownership.NextLook(), stall);
  // The limit is inclusive to the nanosecond, finer than the stories' milliseconds can show.
  EXPECT_EQ(ownership.Look(stall - 1), Watch::Wait);
  EXPECT_EQ(ownership.Look(stall), Watch::RunSilent);
  // NextLook is given no time, so the look just before must itself have made the change to silent.
  EXPECT_EQ(ownership.NextLook(), 0) << "silent: nothing more to wait for";
}

}  // namespace
}  // namespace velqua
