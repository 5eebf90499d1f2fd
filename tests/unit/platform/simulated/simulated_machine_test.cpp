/*
 * Pins down how the simulated machine behaves, so that code run on it meets exact, repeatable
 * times and errors. The clock, tone, keyboard and streams share one simulated time, now, moved by
 * calls such as AdvanceTo, SleepUntil, AwaitTick and WaitKey. Moving it runs the tone ticks and
 * brings the scripted keys and input bytes that fall due on the way. The display and the files
 * keep records instead, which the tests read back.
 */
#include "platform/simulated/simulated_machine.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velqua {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(VirtualMachine, TickStartsAreExactAndDoNotOverflow) {
  EXPECT_EQ(TickStartNanoseconds(1), 1'716'422);  // 2048 / 1193180 s, rounded up
  EXPECT_EQ(TickStartNanoseconds(kTickDenominator), 2048 * kSecond);
  // A year holds about 1.8e10 ticks, so multiplying the tick by 2048 * 10^9 before dividing would
  // reach about 3.8e22, past the 9.2e18 a 64-bit integer holds. The division here drops part of a
  // tick, hence the slack below the full year.
  const std::int64_t aYear = 365LL * 24 * 3600 * kTickDenominator / kTickNumerator;
  EXPECT_GT(TickStartNanoseconds(aYear), 365LL * 24 * 3600 * kSecond - 2 * 1'716'422);
  // A thousand rounds of 2048 s plus one tick: the rounding up must not add up over the ticks.
  EXPECT_EQ(TickStartNanoseconds(kTickDenominator * 1000 + 1), 2048'000 * kSecond + 1'716'422);
  // A tick has started at its rounded-up start and not one nanosecond before: 1'716'422 gives tick
  // 1 and 1'716'421 gives tick 0. Both functions have to round to match, or the round trip breaks.
  for (const std::int64_t tick : {1LL, 2LL, 583LL, 1193180LL, 9'000'001LL}) {
    EXPECT_EQ(LastTickStartedBy(TickStartNanoseconds(tick)), tick);
    EXPECT_EQ(LastTickStartedBy(TickStartNanoseconds(tick) - 1), tick - 1);
  }
}

class CountingClient final : public TickClient {
 public:
  ToneState Tick() noexcept override {
    ticks++;
    // Calls 1 to 3 give 440 Hz and later ones 0; the second value is true on calls 1, 4, 7 and so
    // on.
    return ToneState{true, ticks % 3 == 1, static_cast<std::uint16_t>(ticks < 4 ? 440 : 0)};
  }
  int ticks = 0;
};

TEST(VirtualMachine, ToneTicksRunAsTimeMovesFromTheOpenOn) {
  SimulatedMachine machine;
  CountingClient client;
  // Ten ticks pass before the client is there. It gets none of them, though ticksRun counts them.
  machine.AdvanceTo(TickStartNanoseconds(10));
  machine.tone.Open(client);
  EXPECT_EQ(machine.tone.ticksRun, 10);
  // One nanosecond short of tick 15, so ticks 11 to 14 have run: four calls.
  machine.clock.SleepUntil(TickStartNanoseconds(15) - 1);
  EXPECT_EQ(client.ticks, 4);
  machine.tone.AwaitTick();
  EXPECT_EQ(client.ticks, 5);
  EXPECT_EQ(machine.now, TickStartNanoseconds(15));
  // Five ticks leave two records. Ticks 12, 13 and 15 repeat the frequency and only drop the
  // second value to false, which does not count as a change.
  ASSERT_EQ(machine.tone.changes.size(), 2u);
  EXPECT_EQ(machine.tone.changes[0].tick, 11);
  EXPECT_EQ(machine.tone.changes[0].state.frequencyHz, 440);
  EXPECT_EQ(machine.tone.changes[1].tick, 14);  // 440 Hz ends, an entry starts
  EXPECT_EQ(machine.tone.changes[1].state.frequencyHz, 0);
  machine.tone.Close();
  machine.clock.SleepUntil(TickStartNanoseconds(30));
  EXPECT_EQ(client.ticks, 5) << "no tick after the close";
  EXPECT_EQ(machine.tone.closedAtTick, 15);
  ASSERT_EQ(machine.tone.changes.size(), 3u);
  EXPECT_EQ(machine.tone.changes[2].tick, 15);
  EXPECT_FALSE(machine.tone.changes[2].state.running) << "the close is recorded as silence";
  EXPECT_THROW(machine.tone.AwaitTick(), std::logic_error);
}

TEST(VirtualMachine, KeysArriveAtTheirTimes) {
  SimulatedMachine machine;
  // Scripted out of order on purpose: the keys must come by time, 'a' at 1 s before 'b' at 2 s.
  machine.keyboard.Script(2 * kSecond, PcKey{'b', 48});
  machine.keyboard.Script(kSecond, PcKey{'a', 30});
  EXPECT_EQ(machine.keyboard.TakeKey(), std::nullopt);
  EXPECT_EQ(machine.keyboard.Waiting(), 0u);
  // Unlike TakeKey, which returned nothing at time 0, WaitKey moves the time on to the next
  // scripted key. With the script used up it throws instead, as the last line expects.
  EXPECT_EQ(machine.keyboard.WaitKey(), (PcKey{'a', 30}));
  EXPECT_EQ(machine.now, kSecond);
  machine.clock.SleepUntil(3 * kSecond);
  EXPECT_EQ(machine.keyboard.Waiting(), 1u);
  EXPECT_EQ(machine.keyboard.TakeKey(), (PcKey{'b', 48}));
  EXPECT_THROW(machine.keyboard.WaitKey(), std::logic_error);
}

TEST(VirtualMachine, TimeOfDayFollowsSimulatedTimeAcrossMidnight) {
  SimulatedMachine machine;
  machine.AdvanceTo(5 * kSecond);
  machine.clock.SetTimeOfDay(TimeOfDay{23, 59, 59, 50});
  const TimeOfDay set = machine.clock.LocalTime();
  EXPECT_EQ((std::array{set.hours, set.minutes, set.seconds, set.hundredths}),
            (std::array{23, 59, 59, 50}));
  // 23:59:59.50 plus 0.75 s passes midnight and gives 00:00:00.25.
  machine.AdvanceTo(5 * kSecond + 750'000'000);
  const TimeOfDay later = machine.clock.LocalTime();
  EXPECT_EQ((std::array{later.hours, later.minutes, later.seconds, later.hundredths}),
            (std::array{0, 0, 0, 25}));
}

TEST(VirtualMachine, DisplayRecordsEachChangeItShows) {
  SimulatedMachine machine;
  CellGrid cells{};
  machine.display.Present(cells, std::nullopt);
  EXPECT_TRUE(machine.display.frames.empty());
  cells[0].character = 'x';
  machine.display.Present(cells, DisplayCursor{{1, 2}, false});
  // The same cells and cursor again add no frame.
  machine.display.Present(cells, DisplayCursor{{1, 2}, false});
  ASSERT_EQ(machine.display.frames.size(), 1u);
  EXPECT_EQ(machine.display.frames[0].cells[0].character, 'x');
  machine.display.ClearWhole(0x1E);
  EXPECT_EQ(machine.display.shown[0], (Cell{32, 0x1E}));
  CellGrid blank;
  blank.fill(Cell{32, 0x1E});
  // These cells already equal what ClearWhole left in shown, yet the first drawing after a clear
  // is still recorded.
  machine.display.Present(blank, DisplayCursor{{1, 2}, false});
  ASSERT_EQ(machine.display.frames.size(), 2u) << "a clear drawn over with blanks is a change";
  EXPECT_EQ(machine.display.frames[1].cells, blank);
  machine.display.startCursorVisible = false;
  machine.display.GiveBackCursor(CellPosition{7, 80});
  EXPECT_EQ(machine.display.cursor, (DisplayCursor{{7, 80}, false}));
}

TEST(VirtualMachine, FilesFailAsTold) {
  SimulatedMachine machine;
  machine.files.entries["GOOD"] = {"abcdef", 0, std::nullopt, 54};
  machine.files.entries["LOCKED"] = {"abc", 70, std::nullopt, 54};
  // Opening works, but reading fails with 57 once offset 4 is reached.
  machine.files.entries["BAD"] = {"abcdef", 0, 4, 57};
  EXPECT_EQ(machine.files.OpenForReading("MISSING").errorCode, 53);
  EXPECT_EQ(machine.files.OpenForReading("LOCKED").errorCode, 70);
  std::array<std::uint8_t, 4> buffer{};
  {
    OpenResult good = machine.files.OpenForReading("GOOD");
    EXPECT_EQ(machine.files.openFiles, 1);
    EXPECT_EQ(good.file->Read(buffer).count, 4u);
    const ReadResult rest = good.file->Read(buffer);
    EXPECT_EQ(rest.count, 2u);
    EXPECT_EQ(rest.errorCode, 0) << "a short read at the end is no failure";
  }
  // Leaving the block destroyed the OpenResult and with it the open file, which lowers the count.
  EXPECT_EQ(machine.files.openFiles, 0);
  OpenResult bad = machine.files.OpenForReading("BAD");
  EXPECT_EQ(bad.file->Read(std::span(buffer).first(3)).errorCode, 0);
  // Three bytes are gone, so one is left before offset 4: a failing read still hands over what it
  // got.
  const ReadResult failed = bad.file->Read(buffer);
  EXPECT_EQ(failed.count, 1u);
  EXPECT_EQ(failed.errorCode, 57);
}

TEST(VirtualMachine, RedirectedInputEnds) {
  SimulatedMachine machine;
  machine.streams.input = "hi";
  using Kind = InputLook::Kind;
  EXPECT_EQ(machine.streams.ReadInputByte(), (InputLook{Kind::Byte, 'h'}));
  EXPECT_EQ(machine.streams.ReadInputByte(), (InputLook{Kind::Byte, 'i'}));
  EXPECT_EQ(machine.streams.ReadInputByte(), InputLook{Kind::End});
  EXPECT_EQ(machine.streams.ReadInputByte(), InputLook{Kind::End});
}

// A pipe whose writer is slow: nothing until its byte comes, then the byte,
// then nothing until the writer goes, then the end.
TEST(VirtualMachine, RedirectedInputWithNothingYet) {
  using Kind = InputLook::Kind;
  SimulatedMachine machine;
  machine.streams.ScriptInput(50'000'000, "k");
  machine.streams.inputEndsAt = 90'000'000;
  std::vector<std::pair<Kind, std::int64_t>> changes;  // each new kind with its time
  // Nothing in the loop moves the time, so ReadInputByte must do it when it finds nothing. The
  // bound on looks ends the loop if it does not.
  for (int look = 0; look < 100'000; ++look) {
    const InputLook seen = machine.streams.ReadInputByte();
    if (changes.empty() || changes.back().first != seen.kind) {
      changes.emplace_back(seen.kind, machine.now);
    }
    if (seen.kind == Kind::End) {
      break;
    }
  }
  const std::vector<std::pair<Kind, std::int64_t>> expected = {{Kind::Nothing, 0},
                                                               {Kind::Byte, 50'000'000},
                                                               {Kind::Nothing, 50'000'000},
                                                               {Kind::End, 90'000'000}};
  EXPECT_EQ(changes, expected);
}

}  // namespace
}  // namespace velqua
