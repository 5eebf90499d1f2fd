/*
 * Plays music strings into a recording and checks the queued entries: their kind, length in ticks,
 * pitch and order, and what is left when a string is refused. RecordMusic takes a list of strings
 * and carries octave, tempo and length from one to the next. Most checks go through EntriesOf,
 * which reduces a recording to plain rows; start ticks are not in those rows and are checked on
 * the recording itself.
 */
#include "kit/music/music_recording.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

// An entry without its start tick. A rest is a "Note" of 0 Hz, unlike the "Gap" that follows a
// tone. The stream operator makes a failed comparison readable, as in "Note 262 1760".
struct Entry {
  const char* kind;
  int ticks;
  int hz;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << e.kind << " " << e.ticks << " " << e.hz;
  }
};

std::vector<Entry> EntriesOf(const MusicRecording& recording) {
  std::vector<Entry> entries;
  for (const RecordedEntry& e : recording.entries) {
    entries.push_back({e.kind == EntryKind::Note ? "Note" : "Gap", e.ticks, e.frequencyHz});
  }
  return entries;
}

struct EntriesCase {
  const char* name;
  std::vector<std::string> strings;
  std::vector<Entry> entries;
};

// Worked out from the rules: units = 96000 / (tempo x length); a dot adds
// half; Normal tone 7/8 and gap 1/8, Staccato 3/4 and 1/4, Legato all;
// ticks = units + units / 2; Hz = the octave-6 base shifted down, rounded
// half up.
TEST(MmlEntries, MatchTheDurationAndPitchRules) {
  // The default A: 96000 / (120 x 4) = 200 units, tone 175 and gap 25, so 175 + 87 = 262 and 25 +
  // 12 = 37 ticks. Each division drops its remainder: a sixteenth at tempo 100 has 60 units, tone
  // 52 and gap 7, giving 78 and 10 ticks.
  const EntriesCase cases[] = {
      {"default A in octave 4", {"A"}, {{"Note", 262, 1760}, {"Gap", 37, 0}}},
      {"tempo 100, a sixteenth", {"T100", "C16"}, {{"Note", 78, 1047}, {"Gap", 10, 0}}},
      {"a half note, the tempo carried over",
       {"T100", "L2", "A"},
       {{"Note", 630, 1760}, {"Gap", 90, 0}}},
      {"legato", {"MLT100A16"}, {{"Note", 90, 1760}}},
      {"staccato", {"MST100A16"}, {{"Note", 67, 1760}, {"Gap", 22, 0}}},
      {"a dotted quarter", {"A."}, {{"Note", 393, 1760}, {"Gap", 55, 0}}},
      {"A flat is G sharp of the octave", {"A-"}, {{"Note", 262, 1661}, {"Gap", 37, 0}}},
      {"the octave carried over", {"O2", "A"}, {{"Note", 262, 440}, {"Gap", 37, 0}}},
      {"< stays at octave 0", {"O0<C"}, {{"Note", 262, 65}, {"Gap", 37, 0}}},
      {"note numbers 1 and 84",
       {"N1N84"},
       {{"Note", 262, 65}, {"Gap", 37, 0}, {"Note", 262, 7902}, {"Gap", 37, 0}}},
      {"rests: P0 nothing, N0 the default length",
       {"P0N0P8"},
       {{"Note", 300, 0}, {"Note", 150, 0}}},
      {"an empty string", {""}, {}},
  };
  for (const EntriesCase& c : cases) {
    const MusicRecording recording = RecordMusic(c.strings);
    EXPECT_FALSE(recording.failure) << c.name;
    EXPECT_EQ(EntriesOf(recording), c.entries) << c.name;
  }
}

// Twenty-one notes make 42 entries, a tone and a gap each, so index 40 is the D's tone and 41 its
// gap. Each entry must start on the tick where the one before ends.
TEST(MmlEntries, MoreThanTheQueueHoldsAllSoundInOrder) {
  const MusicRecording recording = RecordMusic({"MB" + std::string(20, 'C') + "D"});
  ASSERT_EQ(recording.entries.size(), 42u);
  EXPECT_EQ(EntriesOf(recording).back(), (Entry{"Gap", 37, 0}));
  EXPECT_EQ(recording.entries[40].frequencyHz, 1175);
  for (std::size_t i = 1; i < recording.entries.size(); i++) {
    const RecordedEntry& before = recording.entries[i - 1];
    EXPECT_EQ(recording.entries[i].startTick, before.startTick + before.ticks) << "entry " << i;
  }
}

TEST(MmlEntries, ARefusedStringTellsWhereReadingStopped) {
  struct Case {
    std::vector<std::string> strings;
    int code;
    std::size_t position, string;
    std::size_t entries;  // what was queued before the refusal still sounds
  };
  // The position counts the characters read in the refused string alone, spaces included: "O9"
  // stops at 2 although "C" came before it, and "MB CDE L65" at 10, with three notes and their
  // gaps already queued.
  const Case cases[] = {
      {{"T100L65"}, 5, 7, 0, 0},
      {{"C", "O9"}, 5, 2, 1, 2},
      {{"MB CDE L65"}, 5, 10, 0, 6},
      {{"E#"}, 5, 2, 0, 0},
  };
  for (const Case& c : cases) {
    const MusicRecording recording = RecordMusic(c.strings);
    ASSERT_TRUE(recording.failure) << c.strings.back();
    EXPECT_EQ(recording.failure->code, c.code) << c.strings.back();
    EXPECT_EQ(recording.failure->position, c.position) << c.strings.back();
    EXPECT_EQ(recording.failedString, c.string) << c.strings.back();
    EXPECT_EQ(recording.entries.size(), c.entries) << c.strings.back();
  }
}

TEST(TuneEntries, TheShowsTuneUpToTheEleventhEvent) {
  const MusicRecording tune = RecordTune();
  // Phrases 1 to 10 (160 sixteenths) and phrase 11's first note; its C sharp
  // is cut as it begins.
  ASSERT_EQ(tune.entries.size(), 2u * 161u);
  EXPECT_EQ(EntriesOf(tune)[0], (Entry{"Note", 78, 1175}));
  EXPECT_EQ(EntriesOf(tune)[1], (Entry{"Gap", 10, 0}));
  EXPECT_EQ(EntriesOf(tune)[320], (Entry{"Note", 78, 196}));
  const RecordedEntry& last = tune.entries.back();
  EXPECT_EQ(tune.endTick, last.startTick + last.ticks);
  // Every sixteenth takes 78 + 10 = 88 ticks. The first start tick is subtracted because the
  // recording need not begin at tick 0.
  EXPECT_EQ(tune.endTick - tune.entries.front().startTick, 161 * 88);
}

}  // namespace
}  // namespace velqua
