/*
 * Checks the sentence given for a refused music string. Each string first goes through
 * RecordMusic, so the failure handed to ExplainRefusal is the player's own, and the same string
 * must go with it because the explanation quotes from it.
 */
#include "kit/music/refusal_explanation.h"

#include <gtest/gtest.h>

#include "kit/music/music_recording.h"

namespace velqua {
namespace {

// Each string as the show's own player refuses it, and what the kit says.
TEST(MusicRefusal, NamesTheCommandAndWhy) {
  // The quoted part is the refused command as written, inner spaces and case kept, without what
  // stands around it: "T100L65" gives "L65" and "O7C" gives "O7". Too many digits is reported
  // ahead of the range, as "T123456" shows.
  struct Row {
    const char* string;
    const char* explanation;
  } rows[] = {
      {"T31", "T31: tempo below 32"},
      {"t 3 1", "t 3 1: tempo below 32"},
      {"T300", "T300: tempo above 255"},
      {"T123456", "T123456: more than five digits"},
      {"TA", "T: needs a number, the tempo from 32 to 255"},
      {"CDE T", "T: needs a number, the tempo from 32 to 255"},
      {"O7C", "O7: octave above 6"},
      {"O-1", "O-1: octave below 0"},
      {"L0", "L0: length below 1"},
      {"T100L65", "L65: length above 64"},
      {"N85", "N85: note number above 84"},
      {"N1;65", "N1;65: note length above 64"},
      {"P65", "P65: rest length above 64"},
      {"C65", "C65: note length above 64"},
      {"B#", "B#: B has no sharp"},
      {"E+", "E+: E has no sharp"},
      {"F-", "F-: F has no flat"},
      {"CDT-", "T-: a sign at the end of the string"},
      {"MX", "MX: \"M\" takes N, L, S, F or B"},
      {"CM", "M: \"M\" at the end of the string: it takes N, L, S, F or B"},
      {"CH", "H: not a command"},
      {"C,D", ",: not a command"},
      {"X", "X: a variable reference of three bytes, a type code below 9, is needed after \"X\""},
      {"T=", "T=: a variable reference of three bytes, a type code below 9, is needed after \"=\""},
  };
  for (const Row& row : rows) {
    const MusicRecording recording = RecordMusic({row.string});
    // Must stop the test here, since the next line dereferences the failure.
    ASSERT_TRUE(recording.failure) << row.string;
    EXPECT_EQ(ExplainRefusal(row.string, *recording.failure), row.explanation) << row.string;
  }
}

// This failure is built by hand, not recorded. Callers have to expect an empty explanation.
TEST(MusicRefusal, NothingToSayInsideASubstring) {
  EXPECT_EQ(ExplainRefusal("XABC", MusicFailure{5, 4, 1}), "");
}

}  // namespace
}  // namespace velqua
