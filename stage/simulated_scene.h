// The simulated machine made ready for a show: the picture it loads, the
// time of day that seeds its probes, and the keys pressed, each at its
// simulated time.
#pragma once

#include <cstdint>
#include <vector>

#include "console/byte_string.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {

struct ScriptedKey {
  std::int64_t atNanoseconds = 0;
  PcKey key;
};

struct SimulatedScene {
  ByteView picture{};                // the show's VELQUA.SCR
  TimeOfDay startTime{12, 0, 0, 0};  // at simulated time 0
  std::vector<ScriptedKey> keys{};   // nobody presses a key when empty
};

void SetScene(SimulatedMachine& machine, const SimulatedScene& scene);

}  // namespace velqua
