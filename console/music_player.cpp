/*
 * Plays a tune written as text: PlayMusic reads it command by command, RunCommand picks the step
 * for each, and notes and rests become entries in the note queue. Octave, tempo, default length,
 * articulation and mode are kept in the player, so they carry over from one call to the next. A
 * command that finds the queue full is read again from its start after a tick. Bad text goes to
 * Fail, which records the place and ends the program through Lifetime.
 */
#include "console/music_player.h"

#include <cmath>
#include <optional>
#include <variant>

namespace velqua {

namespace {

// Pitch classes of the note letters "A" to "G".
constexpr std::array<int, 7> kLetterPitchClass = {9, 11, 0, 2, 4, 5, 7};

constexpr int kMaxLength = 64;
constexpr int kNoteNumbers = 84;  // 7 octaves of 12
constexpr int kMaxDigits = 5;

// In the place of a command a byte 128 above a character stands for it; the
// capitals of "a" to "z" are taken before that, so 225 is no "A".
constexpr std::uint8_t CommandOf(std::uint8_t c) {
  return c >= 128 ? static_cast<std::uint8_t>(c - 128) : c;
}

// The letters after "M": how the notes are held, and whether a tune waits.
template <typename T>
struct Letter {
  std::uint8_t letter;
  T value;
};

constexpr std::array<Letter<Articulation>, 3> kArticulationLetters = {{
    {'N', Articulation::Normal},
    {'L', Articulation::Legato},
    {'S', Articulation::Staccato},
}};
constexpr std::array<Letter<MusicMode>, 2> kModeLetters = {{
    {'F', MusicMode::Foreground},
    {'B', MusicMode::Background},
}};

template <typename T, std::size_t N>
std::optional<T> ValueOfLetter(const std::array<Letter<T>, N>& letters, std::uint8_t letter) {
  for (const Letter<T>& row : letters) {
    if (row.letter == letter) {
      return row.value;
    }
  }
  return std::nullopt;
}

}  // namespace

MusicPlayer::MusicPlayer(NoteQueue& queue, Lifetime& lifetime, const VariableRegistry& variables)
    : queue_(queue), lifetime_(lifetime), variables_(variables) {}

void MusicPlayer::PlayMusic(ByteView text, std::source_location where) {
  Reading r{MusicText(text), false, where};
  lastFailure_.reset();
  gapPending_ = false;
  while (true) {
    // A command that does not fit is read again from here once there is room.
    const MusicText commandStart = r.text;
    const auto command = r.text.Next();
    if (!command) {
      break;
    }
    if (RunCommand(r, CommandOf(*command)) == Outcome::NoRoom) {
      // The commands that can run out of room change no setting, so reading one twice is harmless;
      // gapPending_ keeps its tone from being queued twice.
      WaitForRoom(r);
      r.text = commandStart;
    }
  }
  if (r.queuedNote) {
    queue_.StartOutput();
  }
  // The mode is looked at after the whole text, so the last "MF" or "MB" in it decides for the
  // entire call.
  if (mode == MusicMode::Foreground) {
    while (queue_.IsBusy()) {
      queue_.AwaitTick();
    }
  }
}

MusicPlayer::Outcome MusicPlayer::RunCommand(Reading& r, std::uint8_t command) {
  switch (command) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
      return PlayNoteLetter(r, command);
    case 'N':
      return PlayNoteNumber(r);
    case 'P':
      return PlayRest(r);
    case 'L':
      defaultLength = ReadNumber(r, 1, kMaxLength);
      return Outcome::Done;
    case 'O':
      octave = ReadNumber(r, kLowestOctave, kHighestOctave);
      return Outcome::Done;
    case 'T':
      tempo = ReadNumber(r, 32, 255);
      return Outcome::Done;
    case '<':
      // A step past either end stays there without an error, while "O" with a number out of range
      // fails.
      octave = std::max(octave - 1, kLowestOctave);
      return Outcome::Done;
    case '>':
      octave = std::min(octave + 1, kHighestOctave);
      return Outcome::Done;
    case 'M':
      SetMode(r);
      return Outcome::Done;
    case 'X':
      PlaySubstring(r);
      return Outcome::Done;
    default:
      Fail(r, 5);
  }
}

MusicPlayer::Outcome MusicPlayer::PlayNoteLetter(Reading& r, std::uint8_t letter) {
  int pitchClass = kLetterPitchClass[static_cast<std::size_t>(letter - 'A')];
  const auto sign = r.text.Peek();
  if (sign == '#' || sign == '+' || sign == '-') {
    r.text.Take();
    const bool sharp = sign != '-';
    // Refusing these four keeps the pitch class within 0 to 11 without a change of octave. "C#"
    // gives 0 + 1 and "D-" gives 2 - 1, the same class 1.
    if ((sharp && (letter == 'B' || letter == 'E')) ||
        (!sharp && (letter == 'C' || letter == 'F'))) {
      Fail(r, 5);
    }
    pitchClass += sharp ? 1 : -1;
  }
  // Read in a statement of its own: the length stands before the dots in the text, and C++ does
  // not fix the order in which arguments are evaluated.
  const int length = ReadLength(r);
  const int units = NoteUnits(tempo, length, ReadDots(r));
  return QueueTone(r, units, NoteFrequencyHz(pitchClass, octave));
}

MusicPlayer::Outcome MusicPlayer::PlayNoteNumber(Reading& r) {
  // A ';' parts the number from a length: "N46;8" is note 46 with length 8, while "N468" fails as
  // above 84.
  const int number = ReadNumber(r, 0, kNoteNumbers);
  const int length = ReadLength(r);
  const int units = NoteUnits(tempo, length, ReadDots(r));
  if (number == 0) {
    return QueueRest(r, units);
  }
  // Note 1 is class 0 of octave 0; note 46 gives 45 % 12 = 9 and 45 / 12 = 3, an "A" in octave 3.
  return QueueTone(r, units, NoteFrequencyHz((number - 1) % 12, (number - 1) / 12));
}

MusicPlayer::Outcome MusicPlayer::PlayRest(Reading& r) {
  const int length = ReadNumber(r, 0, kMaxLength);
  // Read even for "P0", or the first dot would be taken for the next command and fail.
  const std::size_t dots = ReadDots(r);
  if (length == 0) {
    return Outcome::Done;
  }
  return QueueRest(r, NoteUnits(tempo, length, dots));
}

void MusicPlayer::SetMode(Reading& r) {
  // A text that ends after "M" gives 0, which is in neither table and fails.
  const std::uint8_t letter = r.text.Next().value_or(0);
  if (const auto chosen = ValueOfLetter(kArticulationLetters, letter)) {
    articulation = *chosen;
  } else if (const auto chosenMode = ValueOfLetter(kModeLetters, letter)) {
    mode = *chosenMode;
  } else {
    Fail(r, 5);
  }
}

void MusicPlayer::PlaySubstring(Reading& r) {
  const int depthOfCommand = r.text.depth();
  const auto* text = std::get_if<ByteString>(&ReadReference(r));
  // The type is checked before the nesting, so a number named at the deepest level fails with 13,
  // not 7.
  if (text == nullptr) {
    Fail(r, 13);
  }
  if (depthOfCommand >= MusicText::kMaxSubstringDepth || !r.text.PushSubstring(*text)) {
    Fail(r, 7);
  }
}

// --- numbers ---------------------------------------------------------------

std::int16_t MusicPlayer::ReadNumber(Reading& r, int lowest, int highest) {
  auto c = r.text.Peek();
  if (!c || IsLetter(*c)) {
    r.text.Take();
    Fail(r, 5);
  }
  std::int16_t value = 0;
  if (*c == '=') {
    r.text.Take();
    value = ReadNumericReference(r);
    if (r.text.Peek() == ';') {
      r.text.Take();
    }
  } else {
    bool negative = false;
    while (c == '+' || c == '-') {
      r.text.Take();
      // Each minus flips the sign and a plus leaves it, so "--5" is 5.
      negative = negative != (c == '-');
      c = r.text.Peek();
      if (!c) {
        Fail(r, 5);
      }
    }
    const std::uint16_t digits = ReadDigits(r);
    value = static_cast<std::int16_t>(negative ? -digits : digits);
  }
  if (value < lowest || value > highest) {
    Fail(r, 5);
  }
  return value;
}

std::uint16_t MusicPlayer::ReadDigits(Reading& r) {
  std::uint16_t value = 0;
  int count = 0;
  for (auto c = r.text.Peek(); count < kMaxDigits && c && IsDigit(*c); c = r.text.Peek()) {
    r.text.Take();
    value = static_cast<std::uint16_t>(value * 10 + (*c - '0'));
    count++;
  }
  const auto after = r.text.Peek();
  // Five digits pass only at the end of the text; even a ';' after them fails.
  if (count == kMaxDigits && after) {
    r.text.Take();
    Fail(r, 5);
  }
  if (after == ';') {
    r.text.Take();
  }
  return value;
}

int MusicPlayer::ReadLength(Reading& r) {
  // The signed cast turns 40000 into -25536, hence the test below zero. No digits and a written 0
  // both mean the default length.
  const auto length = static_cast<std::int16_t>(ReadDigits(r));
  if (length < 0 || length > kMaxLength) {
    Fail(r, 5);
  }
  return length == 0 ? defaultLength : length;
}

std::size_t MusicPlayer::ReadDots(Reading& r) {
  std::size_t dots = 0;
  while (r.text.Peek() == '.') {
    r.text.Take();
    dots++;
  }
  return dots;
}

// --- variable references ---------------------------------------------------

const VariableValue& MusicPlayer::ReadReference(Reading& r) {
  std::uint8_t reference[3];
  if (!r.text.TakeRaw(reference, sizeof reference) || reference[0] >= 9) {
    Fail(r, 5);
  }
  // The type code comes first, then the address with its low byte leading: 34h, 12h is address
  // 1234h.
  const auto address = static_cast<std::uint16_t>(reference[1] | reference[2] << 8);
  const VariableValue* value = variables_.Find(address);
  // A reference to no variable, or to one of another type than its code
  // says, is as bad as a cut-short one.
  if (value == nullptr || KindOf(*value) != KindOfTypeCode(reference[0])) {
    Fail(r, 5);
  }
  return *value;
}

std::int16_t MusicPlayer::ReadNumericReference(Reading& r) {
  const VariableValue& value = ReadReference(r);
  if (const auto* integer = std::get_if<std::int16_t>(&value)) {
    return *integer;
  }
  if (std::holds_alternative<ByteString>(value)) {
    Fail(r, 13);
  }
  // Reals round to the nearest integer, halves to even; one beyond 16 bits
  // is outside every command's range.
  const double real =
      std::holds_alternative<float>(value) ? std::get<float>(value) : std::get<double>(value);
  const double rounded = std::nearbyint(real);
  // Written as a negated test so that a NaN, for which both comparisons are false, fails too and
  // never reaches the cast.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    Fail(r, 5);
  }
  return static_cast<std::int16_t>(rounded);
}

// --- queueing --------------------------------------------------------------

MusicPlayer::Outcome MusicPlayer::QueueTone(Reading& r, int units, std::uint16_t frequency) {
  // A tone and its gap are separate entries. If the tone fits and the gap does not, gapPending_
  // stays set, and the second reading skips the tone and appends just the gap.
  const ToneUnits split = SplitByArticulation(units, articulation);
  // The tone may be in the queue already from a reading that found no room
  // for its gap.
  if (!gapPending_) {
    if (!Append(r, EntryKind::Note, TicksOfUnits(split.tone), frequency)) {
      return Outcome::NoRoom;
    }
    gapPending_ = true;
  }
  if (split.gap > 0 && !Append(r, EntryKind::Gap, TicksOfUnits(split.gap), 0)) {
    return Outcome::NoRoom;
  }
  gapPending_ = false;
  return Outcome::Done;
}

MusicPlayer::Outcome MusicPlayer::QueueRest(Reading& r, int units) {
  // A rest is a Note entry of frequency 0, so it also sets queuedNote and gets the output started.
  return Append(r, EntryKind::Note, TicksOfUnits(units), 0) ? Outcome::Done : Outcome::NoRoom;
}

bool MusicPlayer::Append(Reading& r, EntryKind kind, std::uint16_t ticks, std::uint16_t frequency) {
  if (!queue_.AppendEntry(kind, ticks, frequency, r.where)) {
    return false;
  }
  r.queuedNote = r.queuedNote || kind == EntryKind::Note;
  return true;
}

void MusicPlayer::WaitForRoom(Reading& r) {
  // Music queued by this call must be sounding, or no room would ever come.
  if (r.queuedNote) {
    queue_.StartOutput();
  }
  queue_.AwaitTick();
}

[[noreturn]] void MusicPlayer::Fail(Reading& r, int code) {
  // Recorded before RunError, which never returns.
  lastFailure_ = MusicFailure{code, r.text.position(), r.text.depth()};
  gapPending_ = false;
  lifetime_.RunError(code, r.where);
}

}  // namespace velqua
