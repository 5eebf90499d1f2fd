// A time base for fuzzing the music player: a wait for room or for the end
// of foreground music runs the ticks up to the next entry at once, so that
// long notes cost no real or simulated time. Nothing sounds.
#pragma once

#include "platform/tone_output.h"

namespace velqua::fuzz {

class FastToneOutput final : public ToneOutput {
 public:
  void Open(TickClient& client) override { client_ = &client; }
  void Wake() override {}
  void Close() override { client_ = nullptr; }
  void AwaitTick() override;

 private:
  TickClient* client_ = nullptr;
};

}  // namespace velqua::fuzz
