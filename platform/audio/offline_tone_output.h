// Tone output into memory: the ticks run on the sample clock of a stream
// that is rendered only as far as the program waits for it (AwaitTick) or
// asks for (RenderTicks, RenderUntilIdle). No device, no thread, no SDL; the
// samples are the ones the audio device would have played.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/tone_renderer.h"
#include "platform/tone_output.h"

namespace velqua {

class OfflineToneOutput final : public ToneOutput {
 public:
  // The stream starts at Open: its sample 0 is where tick 0 begins.
  void Open(TickClient& client) override;
  void Wake() override {}
  // Stops the ticks; what was rendered stays.
  void Close() override;
  // Renders until one further tick has run; does nothing once closed.
  void AwaitTick() override;

  // Renders until `count` further ticks have run.
  void RenderTicks(std::int64_t count);
  // Renders until a tick finds the tick process off, or `maxTicks` further
  // ticks have run; returns whether the process went off. The stream then
  // ends kHalfWidthSamples after that tick's start, the end of the last
  // entry that sounded, once its final edge has settled.
  bool RenderUntilIdle(std::int64_t maxTicks);
  // Renders `count` further samples.
  void RenderSamples(std::int64_t count);

  // 48 kHz mono float samples, in full-scale units.
  std::span<const float> samples() const { return samples_; }
  std::int64_t ticksRun() const { return renderer_ ? renderer_->ticksRun() : 0; }

 private:
  std::unique_ptr<ToneRenderer> renderer_;
  std::vector<float> samples_;
  bool open_ = false;
};

}  // namespace velqua
