/*
 * Checks how NoteQueue takes notes and gaps, plays them tick by tick and reports on its own state.
 * The tests before the last use QueueRig, whose simulated tone output counts ticks, so starts and
 * lengths can be compared as exact numbers. Entries are appended, StartOutput sets the queue
 * going, and ticks then take the entries in order until the queue is dry and the output idles. The
 * last test uses RacingToneOutput instead: its thread calls Tick while the test thread appends,
 * and the two sequences are compared once that thread has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/unit/console/music_rig.h"

namespace velqua {
namespace {

struct LowReports {
  SimulatedToneOutput* tone = nullptr;
  std::vector<std::int64_t> ticks;  // the ticks at which onQueueLow was called
  // The queue takes a plain function and a context pointer, so the object is recovered from the
  // context. The tick is read inside the call, which dates the report itself and not the end of
  // the run.
  static void Record(void* context) {
    auto* self = static_cast<LowReports*>(context);
    self->ticks.push_back(self->tone->ticksRun);
  }
};

struct QueueRig : MusicRig {
  NoteQueue& queue = console.queue;
  // WatchQueueLow hands this member's address to the queue, so the rig must stay where it was
  // built while ticks run. machine lives in the base class and so exists before the address of its
  // tone is taken.
  LowReports reports{&machine.tone, {}};

  // Every note costs two entries, so 17 notes take 34 places. A failed ASSERT_TRUE returns from
  // this helper alone; the calling test is marked failed but runs on.
  void AppendNotes(int count, std::uint16_t toneTicks, std::uint16_t gapTicks) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(queue.AppendEntry(EntryKind::Note, toneTicks, 440));
      ASSERT_TRUE(queue.AppendEntry(EntryKind::Gap, gapTicks, 0));
    }
  }
  // The notes queued, and the output started on them.
  void StartNotes(int count, std::uint16_t toneTicks, std::uint16_t gapTicks) {
    AppendNotes(count, toneTicks, gapTicks);
    queue.StartOutput();
  }
  void WatchQueueLow(std::int16_t threshold, bool detect) {
    queue.SetOnQueueLow(&LowReports::Record, &reports);
    ASSERT_TRUE(queue.SetQueueLowThreshold(threshold));
    queue.SetQueueLowDetection(detect);
  }
};

TEST(NoteQueue, ThirtyEightEntriesFitAndTheNextWaitsForATake) {
  QueueRig rig;
  for (int i = 0; i < NoteQueue::kCapacity; ++i) {
    ASSERT_TRUE(rig.queue.AppendEntry(EntryKind::Note, 5, 440)) << "entry " << i + 1;
  }
  EXPECT_FALSE(rig.queue.AppendEntry(EntryKind::Gap, 5, 0));
  rig.queue.StartOutput();
  EXPECT_FALSE(rig.queue.AppendEntry(EntryKind::Gap, 5, 0)) << "nothing taken before a tick";
  rig.RunTicks(1);
  EXPECT_TRUE(rig.queue.AppendEntry(EntryKind::Gap, 5, 0));
  EXPECT_EQ(rig.queue.entriesQueued(), NoteQueue::kCapacity);
  // The first note has left the queue to sound, and the gap that took its place is not counted as
  // a note.
  EXPECT_EQ(rig.queue.waitingNotes(), NoteQueue::kCapacity - 1);
}

TEST(NoteQueue, EntriesSoundBackToBackAndTheOutputIdlesAsTheLastEnds) {
  QueueRig rig;
  rig.RunTicks(7);  // the time base runs idle before any music
  ASSERT_TRUE(rig.queue.AppendEntry(EntryKind::Note, 88, 440));
  ASSERT_TRUE(rig.queue.AppendEntry(EntryKind::Gap, 10, 0));
  EXPECT_TRUE(rig.machine.tone.changes.empty()) << "nothing sounds before StartOutput";
  rig.queue.StartOutput();
  EXPECT_EQ(rig.machine.tone.wakes, 1);
  rig.RunTicks(200);

  const auto& changes = rig.machine.tone.changes;
  ASSERT_EQ(changes.size(), 3u);
  // Seven idle ticks have gone by, so tick 8 is the first that can take an entry.
  EXPECT_EQ(changes[0].tick, 8);
  EXPECT_EQ(changes[0].state.frequencyHz, 440);
  EXPECT_EQ(changes[1].tick, 8 + 88);
  EXPECT_EQ(changes[1].state.frequencyHz, 0);
  // A gap is silence with the output still running; running turns false one entry later, at tick
  // 106.
  EXPECT_TRUE(changes[1].state.running);
  EXPECT_EQ(changes[2].tick, 8 + 88 + 10);
  EXPECT_FALSE(changes[2].state.running);
  EXPECT_FALSE(rig.queue.running());
  EXPECT_EQ(rig.queue.ticksLeft(), 0);
}

TEST(NoteQueue, StartOutputWhileRunningChangesNothing) {
  QueueRig rig;
  rig.StartNotes(1, 3, 1);
  rig.RunTicks(2);
  rig.queue.StartOutput();
  EXPECT_EQ(rig.machine.tone.wakes, 1);
  rig.RunUntilIdle();
  // Two ticks of the note had sounded at the second StartOutput. A restart would show here as a
  // longer note or an extra entry.
  EXPECT_EQ(SoundedEntries(rig.machine.tone), (std::vector<Sounded>{{440, 3}, {0, 1}}));
}

// The waiting count includes the note that is just starting, so the k-th of n notes starts with n
// - k + 1 waiting. For the sixteenth of 17 that is 2, the threshold set here.
TEST(NoteQueue, QueueLowComesAsTheSixteenthOfSeventeenNotesStarts) {
  for (const bool detect : {true, false}) {
    SCOPED_TRACE(detect ? "detection on" : "detection off");
    QueueRig rig;
    rig.WatchQueueLow(2, detect);
    rig.StartNotes(17, 78, 10);
    rig.RunUntilIdle();

    const auto sounded = SoundedEntriesAt(rig.machine.tone);
    ASSERT_EQ(sounded.size(), 34u);
    // Notes and gaps alternate, so the sixteenth note is at index 2 * 15 = 30.
    const std::int64_t sixteenthStart = sounded[30].startTick;
    EXPECT_EQ(rig.reports.ticks,
              detect ? std::vector<std::int64_t>{sixteenthStart} : std::vector<std::int64_t>{});
    EXPECT_EQ(rig.queue.lowLatch(), detect);
    EXPECT_EQ(rig.queue.TakeQueueLow(), detect);
    EXPECT_FALSE(rig.queue.TakeQueueLow()) << "taken once";
  }
}

TEST(NoteQueue, QueueLowIsReportedAgainOnlyAfterTheCountCameBackUp) {
  QueueRig rig;
  rig.WatchQueueLow(3, true);
  rig.StartNotes(4, 5, 1);
  rig.RunTicks(1 + 6);  // the second note starts: 3 waiting, counting it
  ASSERT_EQ(rig.reports.ticks.size(), 1u);
  rig.RunTicks(6);  // the third starts: 2 waiting, below the threshold
  EXPECT_EQ(rig.reports.ticks.size(), 1u);
  rig.AppendNotes(2, 5, 1);  // back up to 3 behind the sounding note
  // The fourth note starts with itself and the two new ones waiting, which is 3 again and gives
  // the second report. The fifth and sixth start at 2 and 1, below the threshold, and add none.
  rig.RunUntilIdle();
  EXPECT_EQ(rig.reports.ticks.size(), 2u);
}

TEST(NoteQueue, QueueLowThresholdRange) {
  struct Case {
    std::int16_t n;
    bool accepted;
  };
  for (const Case c :
       {Case{0, false}, Case{33, false}, Case{-1, false}, Case{1, true}, Case{32, true}}) {
    QueueRig rig;
    // A first value of 7, which is not among the cases, shows that a refused threshold leaves the
    // old one in force.
    ASSERT_TRUE(rig.queue.SetQueueLowThreshold(7));
    EXPECT_EQ(rig.queue.SetQueueLowThreshold(c.n), c.accepted) << c.n;
    EXPECT_EQ(rig.queue.lowThreshold(), c.accepted ? c.n : 7) << c.n;
  }
}

TEST(NoteQueue, TakeQueueLowLeavesTheLatchWhileDetectionIsOff) {
  QueueRig rig;
  ASSERT_TRUE(rig.queue.SetQueueLowThreshold(1));
  rig.queue.SetQueueLowDetection(true);
  // A single note starts with a count of 1, equal to the threshold, so the latch is set at its
  // first tick.
  rig.StartNotes(1, 2, 1);
  rig.RunUntilIdle();
  rig.queue.SetQueueLowDetection(false);
  EXPECT_FALSE(rig.queue.TakeQueueLow());
  EXPECT_TRUE(rig.queue.lowLatch());
  rig.queue.SetQueueLowDetection(true);
  EXPECT_TRUE(rig.queue.TakeQueueLow());
}

TEST(NoteQueue, IsBusyUntilOneNoteIsLeftWithOneTickToGo) {
  QueueRig rig;
  EXPECT_FALSE(rig.queue.IsBusy()) << "idle";
  ASSERT_TRUE(rig.queue.AppendEntry(EntryKind::Note, 3, 440));
  EXPECT_FALSE(rig.queue.IsBusy()) << "one note waiting";
  ASSERT_TRUE(rig.queue.AppendEntry(EntryKind::Note, 3, 880));
  EXPECT_TRUE(rig.queue.IsBusy()) << "two notes waiting";
  rig.queue.StartOutput();
  // The second note's own ticks count again once it sounds.
  const std::vector<bool> expected = {true, true, false, true, true, false, false};
  // Ticks 1 to 3 belong to the first note and 4 to 6 to the second. The last tick of each reads as
  // not busy, although after tick 3 the second note is still waiting; tick 7 finds the queue
  // empty.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    rig.RunTicks(1);
    EXPECT_EQ(rig.queue.IsBusy(), expected[i]) << "after tick " << i + 1;
  }
}

TEST(NoteQueue, ShutdownSilencesAtOnceInTheMiddleOfATone) {
  QueueRig rig;
  rig.StartNotes(3, 100, 10);
  rig.RunTicks(40);
  rig.queue.MusicShutdown();

  const auto& tone = rig.machine.tone;
  EXPECT_FALSE(tone.open);
  EXPECT_EQ(tone.closedAtTick, 40);
  ASSERT_FALSE(tone.changes.empty());
  EXPECT_EQ(tone.changes.back().tick, 40);
  EXPECT_EQ(tone.changes.back().state.frequencyHz, 0);
  EXPECT_EQ(rig.queue.waitingNotes(), 0);
  EXPECT_EQ(rig.queue.ticksLeft(), 0);
  EXPECT_EQ(rig.queue.entriesQueued(), 0);
  EXPECT_FALSE(rig.queue.running());
  const auto changesAtShutdown = tone.changes.size();
  // Time moves on with two notes and their gaps discarded; a tick source still running would add
  // changes here.
  rig.machine.AdvanceTo(rig.machine.now + 1'000'000'000);
  EXPECT_EQ(tone.changes.size(), changesAtShutdown) << "nothing queued sounds afterwards";
}

TEST(NoteQueue, FrequenciesBelowThirtySevenHertzRaiseFive) {
  struct Case {
    std::uint16_t hz;
    int error;
  };
  // Zero is accepted although it lies below 37, so the refused range is 1 to 36.
  for (const Case c : {Case{0, 0}, Case{1, 5}, Case{36, 5}, Case{37, 0}, Case{7902, 0}}) {
    QueueRig rig;
    EXPECT_EQ(rig.ErrorOf([&] { rig.queue.AppendEntry(EntryKind::Note, 1, c.hz); }), c.error)
        << c.hz << " Hz";
  }
}

// A time base on a thread of its own, as fast as it can go, to let appends
// and starts race real ticks.
class RacingToneOutput final : public ToneOutput {
 public:
  // Reserving up front keeps push_back from reallocating in the middle of the race.
  explicit RacingToneOutput(std::size_t expectedEntries) { started.reserve(expectedEntries); }
  void Open(TickClient& client) override {
    stop_ = false;
    // The thread holds a reference to the client, so the client must outlive it; Close ends that
    // by joining.
    thread_ = std::thread([this, &client] {
      while (!stop_.load(std::memory_order_relaxed)) {
        const ToneState state = client.Tick();
        if (state.entryStarted) {
          started.push_back(state.frequencyHz);
        }
        // Counted after the tick's work is done; the release pairs with the acquire in AwaitTick,
        // so a waiter that sees the new count also sees what the tick wrote.
        ticks_.fetch_add(1, std::memory_order_release);
      }
    });
  }
  void Wake() override {}
  // May be called more than once, since a joined thread is no longer joinable. The join also makes
  // started readable from the calling thread.
  void Close() override {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  // Returns once the count has moved, so it needs the thread running: before Open or after Close
  // it would spin for ever.
  void AwaitTick() override {
    const auto seen = ticks_.load(std::memory_order_acquire);
    while (ticks_.load(std::memory_order_acquire) == seen) {
      std::this_thread::yield();
    }
  }
  ~RacingToneOutput() override { Close(); }

  std::vector<std::uint16_t> started;  // the tick thread's own until Close

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> ticks_{0};
};

TEST(NoteQueue, RacingTicksPlayEveryEntryOnceInOrder) {
  constexpr int kEntries = 20000;
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Lifetime lifetime(platform);
  // The main loop appends 20000 entries and the pairs add 2 * 10000, so exactly 40000 starts are
  // expected.
  RacingToneOutput tone(2 * kEntries);
  NoteQueue queue(tone, lifetime);
  queue.MusicStartup();

  std::vector<std::uint16_t> appended;
  for (int i = 0; i < kEntries; ++i) {
    // Values run from 37 to 4036, so none is refused as too low, and neighbours differ, which
    // makes a lost, doubled or swapped entry visible. Gaps carry a value too and can be checked
    // the same way.
    const auto hz = static_cast<std::uint16_t>(37 + i % 4000);
    const auto kind = i % 3 == 0 ? EntryKind::Gap : EntryKind::Note;
    const auto ticks = static_cast<std::uint16_t>(1 + i % 2);
    // A full queue empties only while the output runs, so it is started before the wait; otherwise
    // the loop could not end.
    while (!queue.AppendEntry(kind, ticks, hz)) {
      queue.StartOutput();
      queue.AwaitTick();
    }
    appended.push_back(hz);
    // Now and then let the queue run dry, so that starts race the stop.
    if (i % 7 == 0) {
      queue.StartOutput();
      while (queue.running()) {
        queue.AwaitTick();
      }
      ASSERT_EQ(queue.waitingNotes(), 0);
      ASSERT_EQ(queue.entriesQueued(), 0);
    }
  }
  queue.StartOutput();
  while (queue.running()) {
    queue.AwaitTick();
  }
  // An append and its start aimed at the tick that finds the queue empty
  // and stops, at delays that sweep across that tick.
  for (int i = 0; i < kEntries / 2; ++i) {
    ASSERT_TRUE(queue.AppendEntry(EntryKind::Note, 1, 440));
    queue.StartOutput();
    // The delay is i % 97 rounds, from 0 to 96, so the second append lands before, on or after the
    // stopping tick.
    for (std::atomic<int> spin{0}; spin.fetch_add(1, std::memory_order_relaxed) < i % 97;) {
    }
    ASSERT_TRUE(queue.AppendEntry(EntryKind::Note, 1, 880));
    queue.StartOutput();
    while (queue.running()) {
      queue.AwaitTick();
    }
    // Whichever side wins, the 880 entry must be played: by the tick that still finds it, or by
    // the start that follows its append.
    ASSERT_EQ(queue.entriesQueued(), 0) << "an entry left behind by a stop, pair " << i;
    appended.insert(appended.end(), {440, 880});
  }
  queue.MusicShutdown();
  // Read after the shutdown, when the tick thread no longer writes to started.
  EXPECT_EQ(tone.started, appended);
}

}  // namespace
}  // namespace velqua
