// The music-queue event: the note queue's low-water mark turned into a run
// of the handler at the next step boundary of the show.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <source_location>

#include "console/lifetime.h"
#include "console/note_queue.h"

namespace velqua {

class MusicEvent {
 public:
  MusicEvent(NoteQueue& queue, Lifetime& lifetime);

  void ArmMusicEvent(std::int16_t threshold, std::function<void()> handler,
                     std::source_location where = std::source_location::current());
  void EnableMusicEvent();
  void DisableMusicEvent();
  void HoldMusicEvent();
  void PollEvents();
  void LeaveHandler();
  // Runs in the context of MusicTick: only sets pollRequested.
  void RequestEventPoll() noexcept;
  // The event start slot.
  void Reset();

  bool enabled = false;
  bool held = false;
  bool latched = false;
  bool dispatchPending = false;
  std::atomic<bool> pollRequested{false};

 private:
  NoteQueue& queue_;
  Lifetime& lifetime_;
  std::function<void()> handler_;
};

}  // namespace velqua
