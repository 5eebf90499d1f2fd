#include "tools/music_render.h"

#include <algorithm>

#include "platform/sdl/tone_renderer.h"

namespace velqua {

namespace {

// Plays the recorded entries back tick by tick, as the note queue's tick
// sounded them. The first entry begins on tick 1 of the stream, so that its
// band-limited edge has the silence of tick 0 to lead in.
class ReplayClient final : public TickClient {
 public:
  explicit ReplayClient(const MusicRecording& recording)
      : entries_(recording.entries),
        firstTick_(entries_.empty() ? 0 : entries_.front().startTick - 1),
        endTick_(recording.endTick) {}

  ToneState Tick() noexcept override {
    const std::int64_t tick = firstTick_ + ticks_++;
    while (next_ < entries_.size() && entries_[next_].startTick <= tick) {
      current_ = &entries_[next_++];
    }
    if (current_ == nullptr || tick >= endTick_ ||
        tick >= current_->startTick + current_->ticks) {
      return {};  // the queue ran dry here, or the program ended
    }
    return {true, tick == current_->startTick, current_->frequencyHz};
  }

  // Ticks from the start of the stream to where the sound stopped.
  std::int64_t Length() const { return entries_.empty() ? 0 : endTick_ - firstTick_; }

 private:
  const std::vector<RecordedEntry>& entries_;
  std::int64_t firstTick_;
  std::int64_t endTick_;
  std::int64_t ticks_ = 0;
  std::size_t next_ = 0;
  const RecordedEntry* current_ = nullptr;
};

}  // namespace

std::int64_t RenderedSamples(const MusicRecording& recording) {
  const std::int64_t length = ReplayClient(recording).Length();
  return length == 0 ? 0 : TickStartSample(length) + BandLimitedStep::kHalfWidthSamples;
}

void RenderRecording(const MusicRecording& recording,
                     const std::function<void(std::span<const float>)>& sink) {
  ReplayClient client(recording);
  ToneRenderer renderer(client);
  std::vector<float> block(kRenderBlockSamples);
  for (std::int64_t left = RenderedSamples(recording); left > 0;) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
    const std::span<float> samples(block.data(), count);
    renderer.Render(samples);
    sink(samples);
    left -= static_cast<std::int64_t>(count);
  }
}

std::vector<float> RenderRecording(const MusicRecording& recording) {
  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(RenderedSamples(recording)));
  RenderRecording(recording, [&samples](std::span<const float> block) {
    samples.insert(samples.end(), block.begin(), block.end());
  });
  return samples;
}

}  // namespace velqua
