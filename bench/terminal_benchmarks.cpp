// PollKey on the real keyboard of a terminal: a pseudo-terminal in raw
// mode with nothing typed, so each poll is the look at the terminal that
// the sampling loop makes on every pass.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "platform/posix/posix_keyboard.h"
#include "platform/simulated/simulated_machine.h"
#include "stage/stage.h"

namespace velqua {
namespace {

void BM_PollKey_NoKey_Terminal(benchmark::State& state) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &raw);
  {
    TerminalDevice terminal(slave);  // closes the slave side
    PosixKeyboard keyboard(&terminal, -1, KeyDecoderOptions{});
    SimulatedMachine machine;
    Stage stage(machine.MakePlatform(), {.parts = {.keyboard = &keyboard}});
    stage.Run([&](Console& console) {
      for (auto _ : state) {
        benchmark::DoNotOptimize(console.keys.PollKey());
      }
    });
  }
  close(master);
}
BENCHMARK(BM_PollKey_NoKey_Terminal);

}  // namespace
}  // namespace velqua
