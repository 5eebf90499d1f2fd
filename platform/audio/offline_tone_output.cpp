/*
 * Appends the renderer's output to a growing sample buffer on the caller's demand. The waiting and
 * tick-counting methods all come down to RenderSamples, which does nothing unless the stream is
 * open; Open starts afresh with a new renderer and an empty buffer.
 */
#include "platform/audio/offline_tone_output.h"

namespace velqua {

void OfflineToneOutput::Open(TickClient& client) {
  renderer_ = std::make_unique<ToneRenderer>(client);
  samples_.clear();
  open_ = true;
}

void OfflineToneOutput::Close() {
  open_ = false;
}

void OfflineToneOutput::RenderSamples(std::int64_t count) {
  if (!open_ || count <= 0) {
    return;
  }
  const std::size_t start = samples_.size();
  samples_.resize(start + static_cast<std::size_t>(count));
  // The span is taken after the resize, which may move the buffer.
  renderer_->Render(std::span<float>(samples_).subspan(start));
}

void OfflineToneOutput::AwaitTick() {
  if (open_) {
    RenderSamples(renderer_->SamplesUntilNextTick());
  }
}

void OfflineToneOutput::RenderTicks(std::int64_t count) {
  for (std::int64_t i = 0; i < count && open_; ++i) {
    AwaitTick();
  }
}

bool OfflineToneOutput::RenderUntilIdle(std::int64_t maxTicks) {
  for (std::int64_t i = 0; i < maxTicks && open_; ++i) {
    AwaitTick();
    if (!renderer_->lastTick().running) {
      // Stop once the last edge, where the idle tick begins, has settled.
      const std::int64_t end =
          TickStartSample(renderer_->ticksRun() - 1) + BandLimitedStep::kHalfWidthSamples;
      // The count can be zero or negative when enough is already rendered; RenderSamples then adds
      // nothing.
      RenderSamples(end - static_cast<std::int64_t>(samples_.size()));
      return true;
    }
  }
  return false;
}

}  // namespace velqua
