// Pitches and durations of the music macro language: the fixed facts that
// turn a note into the whole hertz and ticks of its queue entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velqua {

enum class Articulation { Normal, Legato, Staccato };

// Octave 6 in whole hertz, C to B: the equal-tempered scale whose A is
// 7040 Hz (A = 440 Hz four octaves down). Lower octaves halve these.
inline constexpr std::array<std::uint16_t, 12> kOctave6Hz = {4186, 4435, 4699, 4978, 5274, 5588,
                                                             5920, 6272, 6645, 7040, 7459, 7902};

inline constexpr int kLowestOctave = 0;
inline constexpr int kHighestOctave = 6;

// Pitch class 0 (C) to 11 (B) in an octave 0 to 6, rounded to the nearest
// hertz with halves up: the last bit shifted out is added back.
constexpr std::uint16_t NoteFrequencyHz(int pitchClass, int octave) {
  const int shift = kHighestOctave - octave;
  const unsigned base = kOctave6Hz[static_cast<std::size_t>(pitchClass)];
  if (shift == 0) {
    return static_cast<std::uint16_t>(base);
  }
  return static_cast<std::uint16_t>((base >> shift) + ((base >> (shift - 1)) & 1u));
}

// A unit is nominally 1/400 s: 96000 units a minute shared among `tempo`
// quarter notes, each of them `length` / 4 of the note.
constexpr int NoteUnits(int tempo, int length, std::size_t dots) {
  int units = 96000 / (tempo * length);
  int add = units / 2;
  for (std::size_t dot = 0; dot < dots && add > 0; ++dot) {
    units += add;
    add /= 2;
  }
  return units;
}

struct ToneUnits {
  int tone = 0;
  int gap = 0;  // 0: no gap entry
};

constexpr ToneUnits SplitByArticulation(int units, Articulation articulation) {
  ToneUnits split;
  switch (articulation) {
    case Articulation::Normal:
      split = {units * 7 / 8, units / 8};
      break;
    case Articulation::Staccato:
      split = {units * 3 / 4, units / 4};
      break;
    case Articulation::Legato:
      split = {units, 0};
      break;
  }
  if (split.tone == 0) {
    split.tone = 1;
  }
  return split;
}

// Each unit becomes 3/2 ticks of 2048 / 1193180 s, the half rounded down, so
// a unit really lasts 1/388.4 s rather than the nominal 1/400 s.
constexpr std::uint16_t TicksOfUnits(int units) {
  return static_cast<std::uint16_t>(units + units / 2);
}

}  // namespace velqua
