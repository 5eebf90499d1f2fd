/*
 * Counts how often the handler of a simulated console's music event runs as the event is armed,
 * enabled, held and disabled. An occurrence arises when a note starts and leaves fewer notes
 * queued than the threshold; it does not run the handler itself, which waits for a PollEvents call
 * that stands for a step boundary. EventRig arms a counting handler and makes occurrences on
 * demand, and the tests differ in the order of those calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/unit/console/music_rig.h"

namespace velqua {
namespace {

struct EventRig : MusicRig {
  MusicEvent& event = console.event;
  int runs = 0;
  std::function<void()> body;  // what the handler does besides counting

  void Arm(std::int16_t threshold = 1) {
    // The handler captures this, so the rig must stay at its address once armed. The count rises
    // before body runs, so body sees runs == 1 on the first delivery. LeaveHandler comes last, so
    // body acts while the delivery's own hold is in force.
    event.ArmMusicEvent(threshold, [this] {
      runs++;
      if (body) {
        body();
      }
      event.LeaveHandler();
    });
  }
  // One queue-low occurrence: with threshold 1, a lone note that starts.
  void Occur() {
    // Goes straight to the queue, past the player. Running until idle empties the queue, so the
    // next call starts with a lone note again.
    ASSERT_TRUE(console.queue.AppendEntry(EntryKind::Note, 1, 440));
    console.queue.StartOutput();
    RunUntilIdle();
  }
};

TEST(MusicEvent, TheHandlerRunsAtTheFirstPollAfterTheSixteenthOfSeventeenNotes) {
  EventRig rig;
  std::int64_t ranAtTick = 0;
  rig.body = [&] { ranAtTick = rig.tick(); };
  rig.Arm(2);
  rig.event.EnableMusicEvent();
  rig.Play("MBT100L16");
  rig.Play("AAAAAAAAAAAAAAAAA");
  // Step boundaries every 5 ticks.
  while (rig.console.queue.running()) {
    rig.event.PollEvents();
    rig.RunTicks(5);
  }
  const auto sounded = SoundedEntriesAt(rig.machine.tone);
  // 17 notes give 34 entries, a tone and a gap each, so index 30 is the tone of note 16. Its start
  // leaves one note queued, below the threshold of 2.
  ASSERT_EQ(sounded.size(), 34u);
  const std::int64_t sixteenth = sounded[30].startTick;
  EXPECT_EQ(rig.runs, 1);
  EXPECT_GE(ranAtTick, sixteenth);
  // The loop polls after every 5 ticks, so a poll follows the note's start by less than that.
  EXPECT_LT(ranAtTick, sixteenth + 5);
}

TEST(MusicEvent, OccurrencesBeforeOneDeliveryMakeOne) {
  EventRig rig;
  rig.Arm();
  rig.event.EnableMusicEvent();
  rig.Occur();
  rig.Occur();
  rig.event.PollEvents();
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 1);

  // The same through a hold, where the first is latched before the second.
  rig.event.HoldMusicEvent();
  rig.Occur();
  rig.event.PollEvents();
  rig.Occur();
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 1);
  rig.event.EnableMusicEvent();
  rig.event.PollEvents();
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 2);
}

TEST(MusicEvent, AnOccurrenceDuringTheHandlerRunsItOnceMoreAfterTheNextStep) {
  EventRig rig;
  rig.body = [&] {
    // Without this condition each run would make a new occurrence, and the handler would come back
    // at every later poll.
    if (rig.runs == 1) {
      rig.Occur();
      rig.event.PollEvents();  // a step boundary inside the handler: held
      EXPECT_EQ(rig.runs, 1);
    }
  };
  rig.Arm();
  rig.event.EnableMusicEvent();
  rig.Occur();
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 1) << "the step that was about to run, runs";
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 2);
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 2);
}

// The steps a state rule is told in.
namespace step {
void Arm(EventRig& r) {
  r.Arm();
}
void Enable(EventRig& r) {
  r.event.EnableMusicEvent();
}
void Disable(EventRig& r) {
  r.event.DisableMusicEvent();
}
void Hold(EventRig& r) {
  r.event.HoldMusicEvent();
}
void Occur(EventRig& r) {
  r.Occur();
}
void Poll(EventRig& r) {
  r.event.PollEvents();
}
}  // namespace step

TEST(MusicEvent, StateRules) {
  using namespace step;
  struct Case {
    const char* name;
    std::vector<std::function<void(EventRig&)>> steps;
    int runs;
  };
  // In the row without a handler, the threshold is set on the queue directly, so that an
  // occurrence can arise before any Arm. Arming nullptr does not use it up: the later Arm and Poll
  // still give one run.
  const std::vector<Case> cases = {
      {"an occurrence while Off is lost", {Arm, Occur, Enable, Poll}, 0},
      {"Hold, an occurrence, Enable: delivered", {Arm, Hold, Occur, Poll, Enable, Poll}, 1},
      {"Disable drops what a hold remembered", {Arm, Hold, Occur, Poll, Disable, Enable, Poll}, 0},
      {"Enable before any Arm: threshold 0 never met",
       {Enable, Occur,
        [](EventRig& r) {
          // Seven notes drain to an empty queue, and even that is no occurrence at threshold 0.
          r.Play("MBT255L64CDEFGAB");
          r.RunUntilIdle();
        },
        Poll, Arm, Poll},
       0},
      {"an occurrence with no handler waits for one; arming none runs nothing",
       {[](EventRig& r) { ASSERT_TRUE(r.console.queue.SetQueueLowThreshold(1)); }, Enable, Occur,
        Poll, [](EventRig& r) { r.event.ArmMusicEvent(1, nullptr); }, Poll, Arm, Poll},
       1},
      {"nothing is delivered once terminating",
       {Arm, Enable, Occur,
        [](EventRig& r) {
          r.ErrorOf([&r] { r.console.lifetime.EndProgram(); });
          // Set by hand so that the count of 0 must come from the terminating state, not from a
          // request that ending the program cleared.
          r.event.dispatchPending = true;  // as the occurrence left it
        },
        Poll},
       0},
  };
  for (const Case& c : cases) {
    EventRig rig;
    for (const auto& s : c.steps) {
      s(rig);
    }
    EXPECT_EQ(rig.runs, c.runs) << c.name;
  }
}

TEST(MusicEvent, WhatTheHandlerDoesToTheStateOutlivesItOrNot) {
  struct Case {
    const char* name;
    void (MusicEvent::*inHandler)();
    bool enabledAfter;
    bool heldAfter;
    int runsAfterAnotherOccurrence;
  };
  const Case cases[] = {
      {"a hold is undone by LeaveHandler", &MusicEvent::HoldMusicEvent, true, false, 2},
      {"a disable stays in force", &MusicEvent::DisableMusicEvent, false, false, 1},
  };
  for (const Case& c : cases) {
    EventRig rig;
    rig.body = [&] { (rig.event.*c.inHandler)(); };
    rig.Arm();
    rig.event.EnableMusicEvent();
    rig.Occur();
    rig.event.PollEvents();
    EXPECT_EQ(rig.event.enabled, c.enabledAfter) << c.name;
    EXPECT_EQ(rig.event.held, c.heldAfter) << c.name;
    // The second delivery only counts, without calling inHandler again.
    rig.body = nullptr;
    rig.Occur();
    rig.event.PollEvents();
    EXPECT_EQ(rig.runs, c.runsAfterAnotherOccurrence) << c.name;
  }
}

TEST(MusicEvent, EnableInsideTheHandlerLetsItRunAgainNested) {
  EventRig rig;
  int depth = 0;
  int deepest = 0;
  rig.body = [&] {
    depth++;
    deepest = std::max(deepest, depth);
    // runs is already 2 in the nested run, which skips this branch and so ends the nesting at
    // depth 2.
    if (rig.runs == 1) {
      // Lifts the hold that the delivery placed; under it the poll below would only remember the
      // occurrence.
      rig.event.EnableMusicEvent();
      rig.Occur();
      rig.event.PollEvents();  // the next step boundary of the handler
    }
    depth--;
  };
  rig.Arm();
  rig.event.EnableMusicEvent();
  rig.Occur();
  rig.event.PollEvents();
  EXPECT_EQ(rig.runs, 2);
  EXPECT_EQ(deepest, 2);
  EXPECT_FALSE(rig.event.held);
}

TEST(MusicEvent, ArmTakesThresholdsOneToThirtyTwo) {
  struct Case {
    std::int16_t threshold;
    int error;
  };
  for (const Case c : {Case{0, 5}, Case{33, 5}, Case{1, 0}, Case{32, 0}}) {
    EventRig rig;
    // Which handler the event holds, told by who else holds each one's
    // token: no handler can run once the error has begun the end.
    const auto oldToken = std::make_shared<int>();
    const auto newToken = std::make_shared<int>();
    rig.event.ArmMusicEvent(7, [oldToken] {});
    const int error = rig.ErrorOf([&] { rig.event.ArmMusicEvent(c.threshold, [newToken] {}); });
    EXPECT_EQ(error, c.error) << c.threshold;
    EXPECT_EQ(rig.console.queue.lowThreshold(), c.error ? 7 : c.threshold) << c.threshold;
    // Each token has one owner here and a second while the event holds its handler. A refused call
    // therefore leaves the old count at 2 and the new at 1; an accepted one reverses them.
    EXPECT_EQ(oldToken.use_count(), c.error ? 2 : 1) << c.threshold << ": the old handler";
    EXPECT_EQ(newToken.use_count(), c.error ? 1 : 2) << c.threshold << ": the new handler";
  }
}

TEST(MusicEvent, ResetInstallsTheRequestAsTheQueuesHook) {
  EventRig rig;
  rig.Arm();
  rig.event.EnableMusicEvent();
  // The rig's constructor has already called Reset. Arming and enabling request nothing, so the
  // flags seen below come from the occurrence.
  EXPECT_FALSE(rig.event.pollRequested);
  rig.Occur();
  EXPECT_TRUE(rig.event.pollRequested);
  EXPECT_TRUE(rig.console.queue.lowLatch());
  rig.event.PollEvents();
  EXPECT_FALSE(rig.event.pollRequested);
  EXPECT_FALSE(rig.console.queue.lowLatch());
}

}  // namespace
}  // namespace velqua
