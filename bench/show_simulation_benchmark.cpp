// The whole show with the bundled picture on the simulated machine: nobody
// presses a key, so it runs until its tune ends, in simulated time. The
// figure is the real time that the simulation of those seconds takes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/simulated/simulated_machine.h"
#include "stage/simulated_scene.h"
#include "stage/stage.h"

namespace velqua {
namespace {

std::string BundledPicture() {
  std::ifstream in(VELQUA_SOURCE_DIR "/assets/VELQUA.SCR", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::int64_t kLastKeyNanoseconds = 60'000'000'000;

void BM_WholeShow_Simulated(benchmark::State& state) {
  const std::string picture = BundledPicture();
  if (picture.empty()) {
    state.SkipWithError("assets/VELQUA.SCR is missing");
    return;
  }
  double simulatedSeconds = 0;
  for (auto _ : state) {
    SimulatedMachine machine;
    // A key should the tune not end it; an error report ends it at once.
    SetScene(machine, {.picture = picture, .keys = {{kLastKeyNanoseconds, PcKey{13, 28}}}});
    Stage stage(machine.MakePlatform(), Unattended());
    stage.PlayShow();
    if (!machine.streams.output.empty()) {
      state.SkipWithError(("the show reported: " + machine.streams.output).c_str());
      return;
    }
    simulatedSeconds = static_cast<double>(machine.now) * 1e-9;
    benchmark::DoNotOptimize(machine.display.frames.size());
  }
  // A label, not a counter: the CSV report wants counters in every row.
  state.SetLabel(std::to_string(simulatedSeconds) + " s simulated");
}
BENCHMARK(BM_WholeShow_Simulated)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velqua
