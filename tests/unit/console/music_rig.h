// A console on the simulated machine with its music time base running, and
// the entries that the virtual tone output heard, read back from its
// changes.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {

// One entry as it sounded: whole hertz (0 for silence) and its length.
struct Sounded {
  std::uint16_t hz = 0;
  std::int64_t ticks = 0;
  friend bool operator==(const Sounded&, const Sounded&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Sounded& s) {
    return out << s.hz << " Hz x " << s.ticks;
  }
};

struct SoundedAt {
  std::int64_t startTick = 0;
  Sounded sound;
};

// Each change that took an entry starts one; the next start or stop ends it.
inline std::vector<SoundedAt> SoundedEntriesAt(const SimulatedToneOutput& tone) {
  std::vector<SoundedAt> entries;
  for (std::size_t i = 0; i < tone.changes.size(); ++i) {
    const auto& change = tone.changes[i];
    if (!change.state.entryStarted) {
      continue;
    }
    std::int64_t end = tone.ticksRun + 1;
    for (std::size_t j = i + 1; j < tone.changes.size(); ++j) {
      if (tone.changes[j].state.entryStarted || !tone.changes[j].state.running) {
        end = tone.changes[j].tick;
        break;
      }
    }
    entries.push_back({change.tick, {change.state.frequencyHz, end - change.tick}});
  }
  return entries;
}

inline std::vector<Sounded> SoundedEntries(const SimulatedToneOutput& tone) {
  std::vector<Sounded> entries;
  for (const auto& entry : SoundedEntriesAt(tone)) {
    entries.push_back(entry.sound);
  }
  return entries;
}

// A failure's report ends the program at once: no key prompt waits.
inline ConsoleOptions NoPrompt(bool playOutMusic = false) {
  ConsoleOptions options;
  options.keyPrompt = false;
  options.playOutMusic = playOutMusic;
  return options;
}

struct MusicRig {
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Console console;

  explicit MusicRig(ConsoleOptions options = NoPrompt()) : console(platform, std::move(options)) {
    console.queue.MusicStartup();
    console.event.Reset();
  }

  std::int64_t tick() const { return machine.tone.ticksRun; }
  void RunTicks(std::int64_t count) {
    machine.AdvanceTo(TickStartNanoseconds(machine.tone.ticksRun + count));
  }
  void RunUntilIdle() {
    while (console.queue.running()) {
      RunTicks(1);
    }
  }
  void Play(ByteView text) { console.player.PlayMusic(text); }
  // Runs `action` and gives the code of the run-time error it raised, or 0.
  int ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const ProgramEnd&) {
      return console.lifetime.pendingError().value_or(-1);
    }
    return 0;
  }
};

}  // namespace velqua
