// The tune as it should sound, worked out by hand from its score: the whole
// hertz of every note of the eleven phrases. Every note of phrases 1 to 10
// is a sixteenth at tempo 100 (78 ticks of tone, 10 of gap); phrase 11 ends
// on a half note (630 and 90).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/unit/console/music_rig.h"

namespace velqua {

inline const std::vector<std::vector<std::uint16_t>>& TunePhraseHz() {
  static const std::vector<std::vector<std::uint16_t>> phrases = {
      {1175, 880, 699, 880, 699, 587, 1175, 880, 699, 880, 699, 587, 659, 880, 659, 554, 659},
      {554, 440, 554, 659, 466, 440, 392, 349, 440, 587, 440, 587, 699, 587, 699},
      {880, 699, 880, 1175, 1109, 1319, 1175, 1109, 988, 880, 784, 932, 880, 784, 699, 659, 699,
       880},
      {784, 699, 659, 587, 523, 466, 440, 466, 587, 784, 699, 659, 587, 523, 784, 466, 440},
      {523, 699, 523, 440, 349, 587, 699, 659, 587, 523, 466, 440, 392, 370, 392, 466, 659},
      {587, 554, 494, 440, 659, 392, 349, 440, 587, 440, 349, 294, 587, 466, 440},
      {392, 370, 392, 587, 440, 392, 349, 330, 349, 587, 392, 349, 330, 311, 330, 587},
      {349, 330, 294, 277, 294, 233, 277, 294, 587, 370, 392, 220, 277, 294},
      {587, 330, 349, 196, 277, 294, 587, 311, 330, 175, 220, 294, 349, 440},
      {587, 466, 440, 392, 349, 330, 294, 277, 294, 330, 233, 220, 196, 175, 220, 294, 165},
      {196, 277, 294},
  };
  return phrases;
}

inline constexpr std::int64_t kSixteenthToneTicks = 78;
inline constexpr std::int64_t kSixteenthGapTicks = 10;

// The entries of the whole score, the closing half note included.
inline std::vector<Sounded> TuneScore() {
  std::vector<Sounded> entries;
  for (const auto& phrase : TunePhraseHz()) {
    for (const std::uint16_t hz : phrase) {
      entries.push_back({hz, kSixteenthToneTicks});
      entries.push_back({0, kSixteenthGapTicks});
    }
  }
  entries[entries.size() - 2].ticks = 630;
  entries.back().ticks = 90;
  return entries;
}

// Entries of the score up to the start of phrase 11's second note, where the
// eleventh music event ends the show.
inline std::size_t EntriesBeforeTheEnd() {
  std::size_t notes = 0;
  for (std::size_t i = 0; i + 1 < TunePhraseHz().size(); ++i) {
    notes += TunePhraseHz()[i].size();
  }
  return 2 * (notes + 1);
}

}  // namespace velqua
