// Tone output on real audio through SDL2, or, when no device can be opened,
// the same ticks on a silent timer thread.
#pragma once

#include <memory>

#include "platform/tone_output.h"

namespace velqua {

class SdlToneOutput final : public ToneOutput {
 public:
  SdlToneOutput();
  ~SdlToneOutput() override;
  SdlToneOutput(const SdlToneOutput&) = delete;
  SdlToneOutput& operator=(const SdlToneOutput&) = delete;

  void Open(TickClient& client) override;
  void Wake() override;
  void Close() override;
  void AwaitTick() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velqua
