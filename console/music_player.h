// The music macro language: PlayMusic reads a string and queues its notes.
#pragma once

#include <cstdint>
#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"
#include "console/note_queue.h"
#include "console/variables.h"

namespace velqua {

enum class Articulation { Normal, Legato, Staccato };
enum class MusicMode { Foreground, Background };

class MusicPlayer {
 public:
  MusicPlayer(NoteQueue& queue, Lifetime& lifetime, const VariableRegistry& variables);

  void PlayMusic(ByteView text, std::source_location where = std::source_location::current());

  // Settings, carried over from one call to the next.
  int tempo = 120;
  int octave = 4;
  int defaultLength = 4;
  Articulation articulation = Articulation::Normal;
  MusicMode mode = MusicMode::Foreground;

 private:
  NoteQueue& queue_;
  Lifetime& lifetime_;
  const VariableRegistry& variables_;
};

}  // namespace velqua
