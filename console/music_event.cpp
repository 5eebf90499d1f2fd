#include "console/music_event.h"

namespace velqua {

namespace {

void RequestPollOf(void* event) {
  static_cast<MusicEvent*>(event)->RequestEventPoll();
}

}  // namespace

MusicEvent::MusicEvent(NoteQueue& queue, Lifetime& lifetime) : queue_(queue), lifetime_(lifetime) {}

void MusicEvent::Reset() {
  DisableMusicEvent();
  pollRequested.store(false, std::memory_order_relaxed);
  handler_ = nullptr;
  queue_.SetOnQueueLow(&RequestPollOf, this);
}

void MusicEvent::ArmMusicEvent(std::int16_t threshold, std::function<void()> handler,
                               std::source_location where) {
  if (!queue_.SetQueueLowThreshold(threshold)) {
    lifetime_.RunError(5, where);
  }
  handler_ = std::move(handler);
  // An empty handler is none: nothing to run until one is armed.
  if (enabled && !held && latched && handler_) {
    dispatchPending = true;
  }
}

// Enabled or held, the queue watches its low-water mark; off, it does not.
void MusicEvent::Enter(bool enable, bool hold) {
  if (!enable && !hold) {
    queue_.SetQueueLowDetection(false);
  } else if (!enabled && !held) {
    queue_.SetQueueLowDetection(true);
  }
  enabled = enable;
  held = hold;
}

void MusicEvent::EnableMusicEvent() {
  Enter(true, false);
  if (latched && handler_) {
    dispatchPending = true;
  }
}

void MusicEvent::DisableMusicEvent() {
  Enter(false, false);
  latched = false;
  dispatchPending = false;
}

void MusicEvent::HoldMusicEvent() {
  Enter(enabled, true);
  dispatchPending = false;
}

void MusicEvent::Occurred() {
  if ((!enabled && !held) || latched) {
    return;
  }
  latched = true;
  if (!held && handler_) {
    dispatchPending = true;
  }
}

void MusicEvent::PollEvents() {
  // Taken in one step: a request that arrives from here on stays set for
  // the next call.
  if (pollRequested.load(std::memory_order_relaxed) &&
      pollRequested.exchange(false, std::memory_order_acquire) && queue_.TakeQueueLow()) {
    Occurred();
  }
  if (!dispatchPending || lifetime_.terminating()) {
    return;
  }
  dispatchPending = false;
  latched = false;
  held = true;
  // A copy, so that a handler that arms another one keeps running intact.
  const std::function<void()> handler = handler_;
  handler();
  LeaveHandler();
}

void MusicEvent::LeaveHandler() {
  if (!enabled) {
    return;
  }
  held = false;
  if (latched && handler_) {
    dispatchPending = true;
  }
}

void MusicEvent::RequestEventPoll() noexcept {
  pollRequested.store(true, std::memory_order_release);
}

}  // namespace velqua
