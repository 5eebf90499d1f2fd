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

  // Threshold 1 to 32, else 5 and nothing changes.
  void ArmMusicEvent(std::int16_t threshold, std::function<void()> handler,
                     std::source_location where = std::source_location::current());
  void EnableMusicEvent();
  void DisableMusicEvent();
  void HoldMusicEvent();
  // Runs the handler when an occurrence is due, as a subroutine, and returns
  // when it has ended; delivers nothing once the program is terminating.
  void PollEvents();
  // The handler's last step: lifts the hold. PollEvents does the same when
  // the handler returns, so a handler that ends with it does no harm: the
  // second time changes nothing.
  void LeaveHandler();
  // Runs in the context of MusicTick: only sets pollRequested.
  void RequestEventPoll() noexcept;
  // The event start slot: state Off, no handler, and RequestEventPoll as
  // the queue's onQueueLow.
  void Reset();

  bool enabled = false;
  bool held = false;
  bool latched = false;
  bool dispatchPending = false;
  std::atomic<bool> pollRequested{false};

 private:
  // Into the state Off, On or Held, the queue's detection with it.
  void Enter(bool enable, bool hold);
  void Occurred();

  NoteQueue& queue_;
  Lifetime& lifetime_;
  std::function<void()> handler_;
};

}  // namespace velqua
