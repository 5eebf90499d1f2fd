// One run of PlayMusic on a fresh console for the music string fuzz
// targets, with the checks that hold for every string.
#pragma once

#include <cstdlib>
#include <functional>

#include "console/console.h"
#include "platform/simulated/simulated_machine.h"
#include "tests/fuzz/fuzz_tone_output.h"

namespace velqua::fuzz {

inline void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// Registers the variables, then plays the string that prepare returns.
inline void RunPlayMusic(const std::function<ByteString(VariableRegistry&)>& prepare) {
  SimulatedMachine machine;
  FastToneOutput tone;
  Platform platform{machine.display,
                    machine.keyboard,
                    machine.streams,
                    machine.clock,
                    machine.files,
                    machine.environment,
                    tone};
  machine.streams.outputIsConsole = false;  // a report then needs no key
  Console console(platform);
  console.lifetime.SetPromptPauseMilliseconds(0);
  const ByteString text = prepare(console.variables);
  console.lifetime.StartProgram([&] {
    console.player.PlayMusic(text);
    const MusicPlayer& player = console.player;
    Check(player.tempo >= 32 && player.tempo <= 255);
    Check(player.octave >= 0 && player.octave <= 6);
    Check(player.defaultLength >= 1 && player.defaultLength <= 64);
    Check(console.queue.waitingNotes() >= 0 &&
          console.queue.waitingNotes() <= NoteQueue::kCapacity);
  });
  const int error = console.lifetime.pendingError().value_or(0);
  Check(error == 0 || error == 5 || error == 7 || error == 13);
  Check(console.queue.waitingNotes() == 0);  // the end drops what is queued
}

}  // namespace velqua::fuzz
