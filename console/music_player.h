// The music macro language: PlayMusic reads a string and queues its notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"
#include "console/music_text.h"
#include "console/music_timing.h"
#include "console/note_queue.h"
#include "console/variables.h"

namespace velqua {

enum class MusicMode { Foreground, Background };

// Where a string that failed stopped being read.
struct MusicFailure {
  int code = 0;
  // Bytes of the string consumed up to and including the one at which the
  // failure was found (1-based position of that character); inside a
  // substring, the position just after its reference.
  std::size_t position = 0;
  int substringDepth = 0;  // 0: in the string itself
};

class MusicPlayer {
 public:
  MusicPlayer(NoteQueue& queue, Lifetime& lifetime, const VariableRegistry& variables);

  // Background: returns once the whole string is queued. Foreground: returns
  // once the queued music is down to its last note. Raises 5, 7 or 13; the
  // commands before the failing one keep their effect.
  void PlayMusic(ByteView text, std::source_location where = std::source_location::current());

  // Settings, carried over from one call to the next.
  int tempo = 120;
  int octave = 4;
  int defaultLength = 4;
  Articulation articulation = Articulation::Normal;
  MusicMode mode = MusicMode::Foreground;

  bool gapPending() const { return gapPending_; }
  // Set when a call raised an error; cleared by the next call.
  const std::optional<MusicFailure>& lastFailure() const { return lastFailure_; }

 private:
  enum class Outcome { Done, NoRoom };

  // One PlayMusic call's reading state.
  struct Reading {
    MusicText text;
    bool queuedNote = false;
    std::source_location where;
  };

  Outcome RunCommand(Reading& r, std::uint8_t command);
  Outcome PlayNoteLetter(Reading& r, std::uint8_t letter);
  Outcome PlayNoteNumber(Reading& r);
  Outcome PlayRest(Reading& r);
  void SetMode(Reading& r);
  void PlaySubstring(Reading& r);

  std::int16_t ReadNumber(Reading& r, int lowest, int highest);
  std::uint16_t ReadDigits(Reading& r);
  int ReadLength(Reading& r);
  std::size_t ReadDots(Reading& r);
  std::int16_t ReadNumericReference(Reading& r);
  const VariableValue& ReadReference(Reading& r);

  Outcome QueueTone(Reading& r, int units, std::uint16_t frequency);
  Outcome QueueRest(Reading& r, int units);
  bool Append(Reading& r, EntryKind kind, std::uint16_t ticks, std::uint16_t frequency);
  void WaitForRoom(Reading& r);
  [[noreturn]] void Fail(Reading& r, int code);

  NoteQueue& queue_;
  Lifetime& lifetime_;
  const VariableRegistry& variables_;
  bool gapPending_ = false;
  std::optional<MusicFailure> lastFailure_;
};

}  // namespace velqua
