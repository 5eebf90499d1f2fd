/*
 * Plays music strings on a simulated console and checks what comes of them: the tones and gaps
 * that sounded, the settings left in the player, the ticks waited, or the error and where reading
 * stopped. Table rows get a fresh rig, because settings carry over from one PlayMusic call to the
 * next and an error ends the program. Times are whole ticks of the simulated tone output, so they
 * are compared exactly. Substrings and the values behind = are read from console.variables, which
 * a test must fill before it plays a string that refers to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/console/music_rig.h"

namespace velqua {
namespace {

using namespace std::string_literals;
using Entries = std::vector<Sounded>;

// Plays the string in the background and lets it sound to the end.
Entries SoundOf(ByteView text) {
  MusicRig rig;
  // MB stays in force for the next call, which therefore need not wait for its notes. A string
  // that queues nothing gives an empty list.
  rig.Play("MB");
  rig.Play(text);
  rig.RunUntilIdle();
  return SoundedEntries(rig.machine.tone);
}

TEST(MusicPlayer, Durations) {
  struct Case {
    const char* text;
    Entries entries;
  };
  // Before rounding, a quarter note takes 36000 / tempo ticks: 360 at T100, so L2 takes 720 and
  // L16 takes 90. The tone gets 7/8 of that by default (630 of 720), 3/4 under MS and all of it
  // under ML; the rest is the gap, shown as 0 Hz. Three dots multiply by 1.875, so T32L1MLA...
  // gives 4500 * 1.875, cut to 8437.
  const Case cases[] = {
      {"A", {{1760, 262}, {0, 37}}},          // the defaults: 0.5132 s
      {"T100L16A", {{1760, 78}, {0, 10}}},    // 88 ticks
      {"T100L2A", {{1760, 630}, {0, 90}}},    // 720 ticks
      {"T100L16MLA", {{1760, 90}}},           // legato: no gap
      {"T100L16MSA", {{1760, 67}, {0, 22}}},  // staccato
      {"T100A4.", {{1760, 472}, {0, 67}}},    // a dot adds half
      {"A..", {{1760, 459}, {0, 64}}},        // the second dot a quarter
      {"T120A8.MS", {{1760, 196}, {0, 27}}},  // MS comes after the note
      {"MSA8.", {{1760, 168}, {0, 55}}},      //
      {"T255A64", {{1760, 6}}},               // a gap of 0 units is left out
      {"T32L1MLA...", {{1760, 8437}}},        // the longest reach
      {"T100P16", {{0, 90}}},                 // a rest is not split
      {"P4.", {{0, 450}}},                    //
      {"P0", {}},                             // nothing at all
      {"P0...", {}},                          //
      {"N0", {{0, 300}}},                     // a rest of the default length
      {"L8N0", {{0, 150}}},                   //
      {"N37;8", {{523, 130}, {0, 18}}},       // a length behind the ";"
      {"A0", {{1760, 262}, {0, 37}}},         // length 0: the default
      {"L16A4", {{1760, 262}, {0, 37}}},      // a length overrides L
      {"A;B", {{1760, 262}, {0, 37}, {1976, 262}, {0, 37}}},
      {"A00016", {{1760, 64}, {0, 9}}},  // five digits at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoundOf(c.text), c.entries) << c.text;
  }
}

TEST(MusicPlayer, Pitches) {
  struct Case {
    const char* text;
    std::uint16_t hz;
  };
  // N counts semitones from 1 at O0C, so N34 is 2 * 12 + 9 + 1, the A of octave 2. Without O the
  // octave is 4, and < at O0 or > at O6 changes nothing. The last literal is split because the hex
  // escape would otherwise take the 2 as a further digit.
  const Case cases[] = {
      {"A", 1760},
      {"O3A", 880},
      {"O2A", 440},
      {"O2C", 262},
      {"O5A", 3520},
      {"O6B", 7902},
      {"O0C", 65},
      {"O0A", 110},
      {"N1", 65},
      {"N84", 7902},
      {"N37", 523},
      {"N34", 440},
      {"C#", 1109},
      {"C+", 1109},
      {"A-", 1661},
      {"B-", 1865},
      {"E-", 1245},
      {"D-", 1109},
      {"O0<A", 110},
      {"O6>A", 7040},
      {"O4<A", 880},
      {"O4>A", 3520},
      {"o3a", 880},
      {"O2 A #", 466},
      {"\xC1", 1760},
      {"\xCF"
       "2\xC1",
       440},  // 128 + a command letter
  };
  for (const Case& c : cases) {
    const Entries entries = SoundOf(c.text);
    ASSERT_FALSE(entries.empty()) << c.text;
    EXPECT_EQ(entries.front().hz, c.hz) << c.text;
  }
}

TEST(MusicPlayer, NumbersTakeSignsBlanksAndAWrappingFiveDigitValue) {
  struct Case {
    const char* text;
    int tempo;
    int octave;
  };
  // Two minus signs cancel. A ; ends a number without digits as 0, and so does the A in O-A, while
  // OA without a sign is an error. T65636 is taken modulo 65536, which gives 100. A setting that
  // the text leaves alone shows its default, tempo 120 or octave 4.
  const Case cases[] = {
      {"T 1 0\t0", 100, 4}, {"O--3", 120, 3},   {"O+-+-2", 120, 2}, {"O-0", 120, 0},
      {"O;", 120, 0},       {"T00100", 100, 4}, {"T65636", 100, 4}, {"t100o2", 100, 2},
      {"O3;T99;", 99, 3},   {"O-A", 120, 0},
  };
  for (const Case& c : cases) {
    MusicRig rig;
    rig.Play("MB");
    rig.Play(c.text);
    EXPECT_EQ(rig.console.player.tempo, c.tempo) << c.text;
    EXPECT_EQ(rig.console.player.octave, c.octave) << c.text;
  }
}

TEST(MusicPlayer, Errors) {
  struct Case {
    ByteString text;
    int code;
    std::size_t position;  // the character at which reading stopped
  };
  // The position counts the characters read, blanks included, so the comma in "L 4 ," is at 5.
  // After five digits a sixth, a letter or even a ; fails, though A00016 plays when the string
  // ends there. L0 fails, while A0 means the default length.
  const Case cases[] = {
      {"L65", 5, 3},
      {"L0", 5, 2},
      {"O7", 5, 2},
      {"O-1", 5, 3},
      {"T31", 5, 3},
      {"T256", 5, 4},
      {"N85", 5, 3},
      {"P65", 5, 3},
      {"A65", 5, 3},
      {"A65535", 5, 6},
      {"B#", 5, 2},
      {"E+", 5, 2},
      {"C-", 5, 2},
      {"F-", 5, 2},
      {"CDE#", 5, 4},
      {"M", 5, 1},
      {"MX", 5, 2},
      {"M1", 5, 2},
      {"Q", 5, 1},
      {"1", 5, 1},
      {";", 5, 1},
      {".", 5, 1},
      {"#", 5, 1},
      {"\xE1", 5, 1},
      {"O", 5, 1},
      {"OA", 5, 2},
      {"O-", 5, 2},
      {"O+-", 5, 3},
      {"L 4 ,", 5, 5},
      {"T001000", 5, 7},
      {"T00100;", 5, 7},
      {"A00016B", 5, 7},
      {"X", 5, 1},
      {"X\x03\x00"s, 5, 3},
      {"X\x0A\x00\x01"s, 5, 4},  // type codes stop at 8; a 9 is a tab, skipped
  };
  for (const Case& c : cases) {
    MusicRig rig;
    EXPECT_EQ(rig.ErrorOf([&] { rig.Play(c.text); }), c.code) << c.text;
    const auto& failure = rig.console.player.lastFailure();
    ASSERT_TRUE(failure) << c.text;
    EXPECT_EQ(failure->code, c.code) << c.text;
    EXPECT_EQ(failure->position, c.position) << c.text;
    EXPECT_FALSE(rig.console.player.gapPending()) << c.text;
  }
}

// The queue is played out at the end rather than dropped, so that what the
// commands before the failing one queued can be heard.
TEST(MusicPlayer, CommandsBeforeTheFailingOneKeepTheirEffect) {
  MusicRig rig(NoPrompt(true));
  EXPECT_EQ(rig.ErrorOf([&] { rig.Play("MBT100O2L8AB#C"); }), 5);
  EXPECT_EQ(rig.console.player.tempo, 100);
  EXPECT_EQ(rig.console.player.octave, 2);
  EXPECT_EQ(rig.console.player.defaultLength, 8);
  EXPECT_EQ(rig.console.player.mode, MusicMode::Background);
  // B is not queued before its # is refused, and C is never reached, so one A sounds: 157 + 22 of
  // the 180 ticks that L8 takes at T100, less rounding.
  EXPECT_EQ(SoundedEntries(rig.machine.tone), (Entries{{440, 157}, {0, 22}}));
  EXPECT_EQ(rig.console.queue.entriesQueued(), 0) << "the queue is dropped once played out";
}

TEST(MusicPlayer, AFailureEndsTheProgramAndDropsTheQueuedNotes) {
  MusicRig rig;
  // This rig leaves playOutMusic off, so the three notes queued before the failing B# are dropped
  // instead of played out.
  EXPECT_EQ(rig.ErrorOf([&] { rig.Play("MBAAAB#"); }), 5);
  EXPECT_TRUE(rig.console.lifetime.terminating());
  EXPECT_EQ(rig.console.queue.entriesQueued(), 0);
  EXPECT_FALSE(rig.machine.tone.open);
  EXPECT_NE(rig.machine.streams.output.find("Illegal function call"), std::string::npos);
}

TEST(MusicPlayer, TempoCommandQueuesNothingAndSettingsCarryOver) {
  MusicRig rig;
  rig.Play("MBT100");
  EXPECT_EQ(rig.console.queue.entriesQueued(), 0);
  EXPECT_FALSE(rig.console.queue.running());
  EXPECT_EQ(rig.machine.tone.wakes, 0);
  // An empty string is accepted and leaves the settings alone: the mode from the first call still
  // holds at the end.
  rig.Play("");
  rig.Play("O2L16MS");
  rig.Play("A");
  rig.Play("B");
  rig.RunUntilIdle();
  EXPECT_EQ(SoundedEntries(rig.machine.tone), (Entries{{440, 67}, {0, 22}, {494, 67}, {0, 22}}));
  EXPECT_EQ(rig.console.player.mode, MusicMode::Background);
}

TEST(MusicPlayer, AFullQueueIsWaitedOnAndTheCommandReadAgain) {
  const ByteString twenty = "AAAAAAAAAAAAAAAAAAAB";  // 20 notes: 40 entries
  for (const bool inSubstring : {false, true}) {
    SCOPED_TRACE(inSubstring ? "in a substring" : "in the string itself");
    MusicRig rig;
    rig.Play("MBT100L16");
    const ByteString music = inSubstring ? "X" + rig.console.variables.Add(twenty) : twenty;
    const std::int64_t start = rig.tick();
    rig.Play(music);
    // 19 notes fit; the 20th waits for the first tone, then for the first gap.
    EXPECT_EQ(rig.tick() - start, 1 + 78);
    // Two of the 40 entries have left the queue by now, the first tone and the first gap. The 38
    // that remain fill it.
    EXPECT_EQ(rig.console.queue.entriesQueued(), NoteQueue::kCapacity);
    EXPECT_FALSE(rig.console.player.gapPending());
    rig.RunUntilIdle();
    Entries expected(19, Sounded{1760, 78});
    expected.push_back({1976, 78});
    Entries tones;
    // Gaps are left out, as the question is whether reading the command again queued its tone
    // twice.
    for (const Sounded& s : SoundedEntries(rig.machine.tone)) {
      if (s.hz != 0) {
        tones.push_back(s);
      }
    }
    EXPECT_EQ(tones, expected) << "the 20th tone is queued once";
  }
}

TEST(MusicPlayer, ForegroundReturnsAtTheLastNote) {
  struct Case {
    const char* before;  // played first, untimed
    const char* text;
    std::int64_t ticks;  // ticks that PlayMusic waited
  };
  // The wait ends one tick before the end of the last note but one. With AA the first tone starts
  // at tick 1 and ends at 79, and Play returns after 78, without waiting for the gap or the second
  // note.
  const Case cases[] = {
      {"T100L16", "", 0},
      {"T100L16", "A", 0},              // one note: at once
      {"T100L16", "AA", 78},            // one tick before the end of the first tone
      {"T100L16", "AAA", 88 + 78},      //
      {"T100L16", "P16P16", 90},        // a rest is a note too
      {"MBT100L16AAA", "MF", 88 + 78},  // music queued by an earlier call
      {"T100L16", "AAMB", 0},           // the mode at the end decides
      {"MBT100L16", "AAMF", 78},        //
  };
  for (const Case& c : cases) {
    MusicRig rig;
    rig.Play(c.before);
    const std::int64_t start = rig.tick();
    rig.Play(c.text);
    EXPECT_EQ(rig.tick() - start, c.ticks) << c.before << " then " << c.text;
  }
}

struct VariableRig : MusicRig {
  // Gives the bytes that follow X or = in a music string: a type code, then the variable's
  // address, low byte first.
  ByteString Reference(VariableValue value) { return console.variables.Add(std::move(value)); }
};

TEST(MusicPlayer, SubstringsPlayInPlaceAndNestFiveDeep) {
  VariableRig rig;
  const ByteString low = rig.Reference(ByteString("O2"));
  const ByteString note = rig.Reference(ByteString("A"));
  // The octave set inside the first substring stays in force after it, so the later notes sound in
  // octave 2 as well.
  rig.Play("MBX" + low + "AX" + note + "B");
  // Five substrings inside one another, the innermost playing the note.
  ByteString inner = "C";
  // Four rounds here and the X added in the call below make five; the string passed to Play is not
  // itself a substring.
  for (int level = 1; level < 5; ++level) {
    inner = "X" + rig.Reference(inner);
  }
  rig.Play("X" + rig.Reference(inner));
  rig.RunUntilIdle();
  EXPECT_EQ(
      SoundedEntries(rig.machine.tone),
      (Entries{
          {440, 262}, {0, 37}, {440, 262}, {0, 37}, {494, 262}, {0, 37}, {262, 262}, {0, 37}}));
}

TEST(MusicPlayer, ReferenceBytesAreTakenAsTheyStandAfterTheBlanksBeforeThem) {
  VariableRig rig;
  std::vector<ByteString> refs;
  for (int i = 0; i < 16; ++i) {
    // O5 marks the wrong variables: a reader that misses its target ends in octave 5, or in the
    // default 4 if it sets none.
    refs.push_back(rig.Reference(ByteString(i == 4 ? "O2" : i == 15 ? "O1" : "O5")));
  }
  // Addresses 0120h and 0178h: low bytes " " and "x". A reader that skipped
  // or upper-cased them would land elsewhere (0158h, "X", holds "O5").
  ASSERT_EQ(refs[4][1], ' ');
  ASSERT_EQ(refs[15][1], 'x');
  ASSERT_EQ(refs[11][1], 'X');
  const ByteString three = rig.Reference(std::int16_t{3});
  struct Case {
    const char* name;
    ByteString music;
    int octave;
  };
  const Case cases[] = {
      {"a blank inside", "X" + refs[4], 2},
      {"a small letter inside", "X" + refs[15], 1},
      {"blanks before the reference", "X \t " + refs[15], 1},
      {"blanks after =", "O= " + three + ";", 3},
  };
  for (const Case& c : cases) {
    VariableRig fresh;
    // The references were made in rig, so the fresh console needs the same variables for them to
    // resolve.
    fresh.console.variables = rig.console.variables;
    EXPECT_EQ(fresh.ErrorOf([&] { fresh.Play(c.music); }), 0) << c.name;
    EXPECT_EQ(fresh.console.player.octave, c.octave) << c.name;
  }
}

TEST(MusicPlayer, VariableReferenceErrors) {
  struct Case {
    const char* name;
    int code;
    std::size_t depth;
  };
  VariableRig rig;
  ByteString tooDeep = "C";
  for (int level = 1; level <= 6; ++level) {
    tooDeep = "X" + rig.Reference(tooDeep);
  }
  const ByteString number = rig.Reference(std::int16_t{3});
  const ByteString text = rig.Reference(ByteString("A"));
  // The six-deep row stops at depth 5, where the next X would open a sixth substring; depth 0 is
  // the played string itself. The last row keeps the address of text but puts a different type
  // code before it.
  const std::vector<std::pair<ByteString, Case>> cases = {
      {tooDeep, {"six deep", 7, 5}},
      {"X" + number, {"X of a number", 13, 0}},
      {"O=" + text, {"= of a string", 13, 0}},
      {"X\x03\x00\x00"s, {"no variable there", 5, 0}},
      {"X\x04" + text.substr(1), {"code and variable disagree", 5, 0}},
  };
  for (const auto& [music, c] : cases) {
    VariableRig fresh;
    fresh.console.variables = rig.console.variables;
    EXPECT_EQ(fresh.ErrorOf([&] { fresh.Play(music); }), c.code) << c.name;
    ASSERT_TRUE(fresh.console.player.lastFailure()) << c.name;
    EXPECT_EQ(fresh.console.player.lastFailure()->substringDepth, static_cast<int>(c.depth))
        << c.name;
  }
}

TEST(MusicPlayer, EqualsTakesANumericVariable) {
  struct Case {
    VariableValue value;
    const char* command;
    int octave;
    int error;
  };
  // Fractions round to the nearest whole number and halves to the even one: 2.5 gives 2 and 3.5
  // gives 4. 7 is past the highest octave and 40000 past a signed 16-bit number; both fail and
  // leave the default octave 4.
  const Case cases[] = {
      {std::int16_t{3}, "O=", 3, 0}, {2.5f, "O=", 2, 0},    {3.5, "O=", 4, 0}, {-0.4, "O=", 0, 0},
      {std::int16_t{7}, "O=", 4, 5}, {40000.0, "O=", 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << &c - cases);
    VariableRig rig;
    const ByteString music = c.command + rig.Reference(c.value) + ";";
    EXPECT_EQ(rig.ErrorOf([&] { rig.Play(music); }), c.error);
    EXPECT_EQ(rig.console.player.octave, c.octave);
  }
}

}  // namespace
}  // namespace velqua
