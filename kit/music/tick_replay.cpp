#include "kit/music/tick_replay.h"

namespace velqua {

TickReplay::TickReplay(const MusicRecording& recording)
    : entries_(recording.entries),
      firstTick_(entries_.empty() ? 0 : entries_.front().startTick - 1),
      endTick_(recording.endTick),
      length_(entries_.empty() ? 0 : endTick_ - firstTick_) {}

ToneState TickReplay::Tick() noexcept {
  const std::int64_t tick = firstTick_ + ticks_.fetch_add(1, std::memory_order_acq_rel);
  while (next_ < entries_.size() && entries_[next_].startTick <= tick) {
    current_ = &entries_[next_++];
  }
  if (tick >= endTick_) {
    return {};  // the sound stopped: the tick process is off
  }
  if (current_ == nullptr || tick >= current_->startTick + current_->ticks) {
    // Kept running, with nothing to sound, so that a time base that idles
    // while the tick process is off goes on ticking.
    return {true, false, 0};
  }
  return {true, tick == current_->startTick, current_->frequencyHz};
}

}  // namespace velqua
