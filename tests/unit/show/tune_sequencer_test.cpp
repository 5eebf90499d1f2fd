/*
 * Plays the eleven-phrase tune on a simulated machine and compares what the tone device sounded
 * with the hand-worked score. StartTune queues phrase 1 and arms the music event; the tests then
 * move simulated time on and poll, so the polling step decides how soon a later phrase joins the
 * queue. The last test leaves the show out and plays the phrase strings directly, to pin down when
 * Play has to wait for room.
 */
#include "show/tune_sequencer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "show/show.h"
#include "tests/unit/show/tune_schedule.h"

namespace velqua {
namespace {

constexpr std::int64_t kMillisecond = 1'000'000;

// Declaration order matters: platform, console and show are each built from the member above them.
struct TuneRig {
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Console console{platform};
  Show show{console};

  // StartTune, then step boundaries `stepNanoseconds` apart, the first one
  // after `firstStepNanoseconds`, until the tune ends the program.
  int PlayTune(std::int64_t stepNanoseconds, std::int64_t firstStepNanoseconds = 0) {
    return console.lifetime.StartProgram([&] {
      show.StartTune();
      machine.AdvanceTo(machine.now + firstStepNanoseconds);
      // The 160 sixteenths of phrases 1 to 10 take 160 x 0.15 = 24 s, so 60 s is reached only if
      // the tune fails to end the program; the throw then stops an endless loop.
      while (machine.now < 60'000 * kMillisecond) {
        console.event.PollEvents();
        machine.AdvanceTo(machine.now + stepNanoseconds);
      }
      throw std::runtime_error("the tune never ended the program");
    });
  }
};

// Drops the gaps, which are entries of 0 Hz, so that phrases compare by pitch alone even where the
// queue ran dry.
std::vector<std::uint16_t> TonesOf(const std::vector<Sounded>& entries) {
  std::vector<std::uint16_t> tones;
  for (const Sounded& s : entries) {
    if (s.hz != 0) {
      tones.push_back(s.hz);
    }
  }
  return tones;
}

TEST(TuneSequencer, StartTuneArmsTheEventAndQueuesPhraseOne) {
  TuneRig rig;
  rig.console.queue.MusicStartup();
  rig.console.event.Reset();
  rig.show.StartTune();
  EXPECT_EQ(rig.show.PhraseCounter, 1);
  EXPECT_TRUE(rig.console.event.enabled);
  EXPECT_EQ(rig.console.queue.lowThreshold(), 2);
  EXPECT_EQ(rig.console.player.mode, MusicMode::Background);
  EXPECT_EQ(rig.console.player.tempo, 100);
  // All 17 notes of phrase 1 still wait because no tick has run.
  EXPECT_EQ(rig.console.queue.waitingNotes(), 17);
  EXPECT_TRUE(rig.console.queue.running());
  EXPECT_EQ(rig.machine.tone.ticksRun, 0) << "StartTune does not wait";
}

TEST(TuneSequencer, TheTuneFeedsItselfAndEndsAsPhraseElevensSecondNoteBegins) {
  TuneRig rig;
  EXPECT_EQ(rig.PlayTune(kMillisecond), 0);
  EXPECT_EQ(rig.show.PhraseCounter, 12) << "OnMusicLow ran 11 times";

  const auto sounded = SoundedEntriesAt(rig.machine.tone);
  const std::size_t before = EntriesBeforeTheEnd();
  // Phrases 1 to 10 hold 160 notes, so 2 x (160 + 1) = 322 entries precede the cut note, which is
  // the 323rd.
  ASSERT_EQ(sounded.size(), before + 1);
  const auto score = TuneScore();
  for (std::size_t i = 0; i < before; ++i) {
    ASSERT_EQ(sounded[i].sound, score[i]) << "entry " << i;
  }
  // Phrase 11's C sharp is cut as soon as the handler ends the show.
  EXPECT_EQ(sounded.back().sound.hz, 277);
  EXPECT_LE(sounded.back().sound.ticks, 1);
  for (std::size_t i = 1; i < sounded.size(); ++i) {
    ASSERT_EQ(sounded[i].startTick, sounded[i - 1].startTick + sounded[i - 1].sound.ticks)
        << "a break before entry " << i;
  }
  EXPECT_FALSE(rig.machine.tone.open);
  EXPECT_EQ(rig.console.queue.entriesQueued(), 0);
}

TEST(TuneSequencer, AHandlerDelayedPastAPhrasesEndResumesWithTheNextPhrase) {
  TuneRig rig;
  // Phrase 1 lasts 17 x 0.15 = 2.55 s, so a first step of 4 s lets it finish before the event is
  // polled again.
  EXPECT_EQ(rig.PlayTune(kMillisecond, 4000 * kMillisecond), 0);
  const auto sounded = SoundedEntries(rig.machine.tone);
  std::vector<std::uint16_t> expected;
  for (const auto& phrase : TunePhraseHz()) {
    expected.insert(expected.end(), phrase.begin(), phrase.end());
  }
  expected.pop_back();  // the closing half note never sounds
  EXPECT_EQ(TonesOf(sounded), expected) << "no phrase skipped or queued twice";

  // The queue ran dry after phrase 1 and started again for phrase 2.
  const auto& changes = rig.machine.tone.changes;
  const auto stops =
      std::count_if(changes.begin(), changes.end(), [](const auto& c) { return !c.state.running; });
  EXPECT_EQ(stops, 2) << "once after phrase 1, once at the end";
}

struct PhraseThreeRig : MusicRig {
  // Phrases 1 and 2 queued as the tune queues them, then the time base run
  // until `entriesLeft` entries of phrase 2 wait in the queue.
  void QueueUpToPhraseTwo(int entriesLeft) {
    Play(kTuneTempo);
    Play(Phrases[1]);
    // Stops as the waiting notes fall from 2 to 1, below the low threshold of 2 that StartTune
    // sets.
    while (console.queue.waitingNotes() > 1) {
      RunTicks(1);
    }
    Play(Phrases[2]);
    while (console.queue.entriesQueued() > entriesLeft) {
      RunTicks(1);
    }
  }
};

TEST(TuneSequencer, PhraseThreeWaitsForRoomBehindTheLastThreeEntriesOfPhraseTwo) {
  constexpr std::size_t kPhraseOneEntries = 34;
  constexpr std::size_t kPhraseTwoEntries = 30;
  PhraseThreeRig rig;
  rig.QueueUpToPhraseTwo(3);
  rig.Play(Phrases[3]);  // 36 entries behind 3
  const std::int64_t returnedAt = rig.tick();
  EXPECT_EQ(rig.console.queue.entriesQueued(), NoteQueue::kCapacity);
  rig.RunUntilIdle();
  const auto sounded = SoundedEntriesAt(rig.machine.tone);
  ASSERT_EQ(sounded.size(), kPhraseOneEntries + kPhraseTwoEntries + 36);
  // Entry 34 + 30 - 3 = 61 is the first of the three; taking it leaves 2 + 36 = 38 entries, which
  // fills the queue.
  EXPECT_EQ(returnedAt, sounded[kPhraseOneEntries + kPhraseTwoEntries - 3].startTick)
      << "returns when the first of the three is taken";

  PhraseThreeRig later;
  later.QueueUpToPhraseTwo(2);
  const std::int64_t calledAt = later.tick();
  later.Play(Phrases[3]);
  EXPECT_EQ(later.tick(), calledAt) << "fits at once";
}

}  // namespace
}  // namespace velqua
