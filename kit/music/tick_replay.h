// Recorded entries played back tick by tick, as the note queue's tick
// sounded them: a tick client for the tone renderer, offline or on a sound
// device. The first entry begins on tick 1 of the stream, so that its
// band-limited edge has the silence of tick 0 to lead in.
#pragma once

#include <atomic>
#include <cstdint>

#include "kit/music/music_recording.h"
#include "platform/tone_output.h"

namespace velqua {

class TickReplay final : public TickClient {
 public:
  explicit TickReplay(const MusicRecording& recording);

  // Silence until the first entry and between entries, then off once the
  // sound stopped. Runs on the time base's thread.
  ToneState Tick() noexcept override;

  // Ticks from the start of the stream to where the sound stopped.
  std::int64_t Length() const { return length_; }
  // Every tick of the stream has run (may be asked from another thread).
  bool Done() const { return ticks_.load(std::memory_order_acquire) >= length_; }

 private:
  const std::vector<RecordedEntry>& entries_;
  std::int64_t firstTick_;
  std::int64_t endTick_;
  std::int64_t length_;
  std::atomic<std::int64_t> ticks_ = 0;
  std::size_t next_ = 0;
  const RecordedEntry* current_ = nullptr;
};

}  // namespace velqua
