#include "tests/fuzz/fuzz_tone_output.h"

#include <cstdlib>

namespace velqua::fuzz {

void FastToneOutput::AwaitTick() {
  if (client_ == nullptr) {
    std::abort();  // a wait on a time base that was never opened cannot end
  }
  // An entry lasts at most 65535 ticks: by then the next one has been taken.
  for (int tick = 0; tick < 65536; ++tick) {
    const ToneState state = client_->Tick();
    if (state.entryStarted || !state.running) {
      return;
    }
  }
}

}  // namespace velqua::fuzz
