// The cost of the console operations that run most often: the tick on the
// time base, the event poll at every step of the show, the key poll of the
// sampling loop, and the queueing of one phrase. Each runs on a console
// over the simulated machine, inside StartProgram as in the show.
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/simulated/simulated_machine.h"
#include "stage/stage.h"

namespace velqua {
namespace {

// The show's first phrase: 17 sixteenth notes, 34 entries of the queue.
constexpr ByteView kPhraseOne = "O4D16O3A16F16A16F16D16O4D16O3A16F16A16F16D16E16A16E16C+16E16";

// Runs body inside a started program on a fresh simulated machine.
void WithConsole(const std::function<void(SimulatedMachine&, Console&)>& body) {
  SimulatedMachine machine;
  Stage stage(machine.MakePlatform());
  stage.Run([&](Console& console) { body(machine, console); });
}

// A tick in the middle of an entry, the case of 77 ticks in 78.
void BM_MusicTick_MidEntry(benchmark::State& state) {
  WithConsole([&](SimulatedMachine&, Console& console) {
    NoteQueue& queue = console.queue;
    for (auto _ : state) {
      if (queue.ticksLeft() <= 1) {
        queue.AppendEntry(EntryKind::Note, 65535, 440);
        queue.StartOutput();
      }
      benchmark::DoNotOptimize(queue.MusicTick());
    }
  });
}
BENCHMARK(BM_MusicTick_MidEntry);

// A tick that takes the next entry, with one entry appended in its place.
void BM_MusicTick_TakeEntry_WithAppend(benchmark::State& state) {
  WithConsole([&](SimulatedMachine&, Console& console) {
    NoteQueue& queue = console.queue;
    queue.SetQueueLowThreshold(2);
    queue.SetQueueLowDetection(true);
    for (int i = 0; i < 20; ++i) {
      queue.AppendEntry(EntryKind::Note, 1, 440);
    }
    queue.StartOutput();
    for (auto _ : state) {
      queue.AppendEntry(EntryKind::Note, 1, 440);
      benchmark::DoNotOptimize(queue.MusicTick());
    }
  });
}
BENCHMARK(BM_MusicTick_TakeEntry_WithAppend);

// The step boundary's poll when the queue has not run low.
void BM_PollEvents_NothingDue(benchmark::State& state) {
  WithConsole([&](SimulatedMachine&, Console& console) {
    console.event.ArmMusicEvent(2, [] {});
    console.event.EnableMusicEvent();
    for (auto _ : state) {
      console.event.PollEvents();
    }
  });
}
BENCHMARK(BM_PollEvents_NothingDue);

// The sampling loop's key poll on an empty keyboard. The virtual keyboard
// moves simulated time on at each look; that is part of the figure.
void BM_PollKey_NoKey(benchmark::State& state) {
  WithConsole([&](SimulatedMachine& machine, Console& console) {
    machine.keyboard.pollNanoseconds = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(console.keys.PollKey());
    }
  });
}
BENCHMARK(BM_PollKey_NoKey);

// Queueing the first phrase in background mode into an empty queue; the
// phrase is played out by the tick, untimed, between iterations.
void BM_PlayMusic_OnePhrase(benchmark::State& state) {
  WithConsole([&](SimulatedMachine&, Console& console) {
    console.player.PlayMusic("MBT100");
    for (auto _ : state) {
      console.player.PlayMusic(kPhraseOne);
      state.PauseTiming();
      while (console.queue.running()) {
        console.queue.MusicTick();
      }
      state.ResumeTiming();
    }
  });
}
BENCHMARK(BM_PlayMusic_OnePhrase);

}  // namespace
}  // namespace velqua
