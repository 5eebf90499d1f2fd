#include "tools/music_render.h"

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

std::vector<float> RenderRecording(const MusicRecording& recording) {
  ReplayClient client(recording);
  if (client.Length() == 0) {
    return {};
  }
  ToneRenderer renderer(client);
  std::vector<float> samples(static_cast<std::size_t>(
      TickStartSample(client.Length()) + BandLimitedStep::kHalfWidthSamples));
  renderer.Render(samples);
  return samples;
}

}  // namespace velqua
