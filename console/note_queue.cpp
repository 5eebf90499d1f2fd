#include "console/note_queue.h"

#include <algorithm>

namespace velqua {

// Sharing between the show's thread (the producer) and the tick (the
// consumer).
//
// The ring's slots are plain data. The producer owns `appended_` (entries
// and notes ever appended, and the running switch); the consumer owns
// `taken_` (entries and notes ever taken, ticks left). Each word is one
// atomic, so a reader always sees an entry count and its note count from the
// same step, and waitingNotes = appended.notes - taken.notes is never a mix
// of half an append and half a take.
//
// Append: the slot is written first, then `appended_` is published with
// release; a tick that sees the new count (acquire) sees the slot. The room
// test reads `taken_` with acquire, so the slot being reused was read by the
// tick before the producer writes it (at most 38 of the 64 slots are ever in
// use).
//
// Stop: the tick's test for an empty queue and its stop are one
// compare-exchange of `appended_` from the word it tested to the same word
// with the switch off. While the switch is on, the only change the show's
// thread can make to that word is an append (StartOutput finds the switch
// on and changes nothing). So either the exchange succeeds, and no entry was
// appended in between: the next append is followed by a StartOutput that
// finds the switch off, turns it on and the next tick takes the entry; or
// it fails, which means an entry arrived, and the tick takes it at once.
// No entry is left unplayed either way.
//
// Start: StartOutput sets the switch with one fetch_or. The tick clears it
// only when ticksLeft is 0, and MusicShutdown zeroes ticksLeft after the time
// base has stopped, so a switched-off queue always has ticksLeft 0 and the
// first tick after a start takes the first entry.
//
// Appends retry their compare-exchange only when the tick switched the
// queue off in between, which it does at most once per start; the tick
// itself never loops.

namespace {

constexpr std::uint64_t kRunningBit = 1;

}  // namespace

std::uint64_t NoteQueue::Pack(const Appended& a) {
  return std::uint64_t{a.entries} << 32 | std::uint64_t{a.notes} << 16 |
         (a.running ? kRunningBit : 0);
}

NoteQueue::Appended NoteQueue::UnpackAppended(std::uint64_t word) {
  return {static_cast<std::uint32_t>(word >> 32), static_cast<std::uint16_t>(word >> 16),
          (word & kRunningBit) != 0};
}

std::uint64_t NoteQueue::Pack(const Taken& t) {
  return std::uint64_t{t.entries} << 32 | std::uint64_t{t.notes} << 16 | t.ticksLeft;
}

NoteQueue::Taken NoteQueue::UnpackTaken(std::uint64_t word) {
  return {static_cast<std::uint32_t>(word >> 32), static_cast<std::uint16_t>(word >> 16),
          static_cast<std::uint16_t>(word)};
}

NoteQueue::NoteQueue(ToneOutput& tone, Lifetime& lifetime) : tone_(tone), lifetime_(lifetime) {}

NoteQueue::~NoteQueue() {
  if (timeBaseOpen_) {
    tone_.Close();
  }
}

bool NoteQueue::AppendEntry(EntryKind kind, std::uint16_t ticks, std::uint16_t frequency,
                            std::source_location where) {
  if (frequency > 0 && frequency < kLowestAudibleHz) {
    lifetime_.RunError(5, where);
  }
  std::uint64_t word = appended_.load(std::memory_order_relaxed);
  const Appended before = UnpackAppended(word);
  const Taken taken = UnpackTaken(taken_.load(std::memory_order_acquire));
  const auto bytesTaken = static_cast<int>(before.entries - taken.entries) * kQueueEntryBytes;
  if (bytesTaken > kQueueAcceptBytes) {
    return false;
  }
  ring_[before.entries % kSlots] = {kind, std::max<std::uint16_t>(ticks, 1), frequency};
  const std::uint16_t noteCount = kind == EntryKind::Note ? 1 : 0;
  Appended after = before;
  after.entries++;
  after.notes = static_cast<std::uint16_t>(after.notes + noteCount);
  while (!appended_.compare_exchange_weak(word, Pack(after), std::memory_order_release,
                                          std::memory_order_relaxed)) {
    after.running = UnpackAppended(word).running;  // the tick switched off meanwhile
  }
  return true;
}

void NoteQueue::StartOutput() {
  const std::uint64_t before = appended_.fetch_or(kRunningBit, std::memory_order_acq_rel);
  if ((before & kRunningBit) == 0) {
    tone_.Wake();
  }
}

bool NoteQueue::IsBusy() const {
  const Appended appended = UnpackAppended(appended_.load(std::memory_order_acquire));
  const Taken taken = UnpackTaken(taken_.load(std::memory_order_acquire));
  const auto waiting = static_cast<std::uint16_t>(appended.notes - taken.notes);
  return waiting > 1 || taken.ticksLeft > 1;
}

void NoteQueue::Empty() {
  appended_.store(0, std::memory_order_relaxed);
  taken_.store(0, std::memory_order_relaxed);
  soundingHz_ = 0;
}

void NoteQueue::MusicStartup() {
  // The queue's storage is part of this record, so there is no allocation
  // that could fail here.
  if (timeBaseOpen_) {
    tone_.Close();
    timeBaseOpen_ = false;
  }
  Empty();
  lowDetect_.store(false, std::memory_order_relaxed);
  lowLatch_.store(false, std::memory_order_relaxed);
  // The time base runs from here on, idle until StartOutput. Open returns
  // before any audio device is ready, so this does not hold up the picture.
  tone_.Open(*this);
  timeBaseOpen_ = true;
}

void NoteQueue::MusicShutdown() {
  // Stop the ticks first: once Close returns no tick runs, and emptying the
  // queue races with nothing.
  if (timeBaseOpen_) {
    tone_.Close();
    timeBaseOpen_ = false;
  }
  Empty();
}

bool NoteQueue::SetQueueLowThreshold(std::int16_t n) {
  if (n < 1 || n > 32) {
    return false;
  }
  lowThreshold_.store(n, std::memory_order_relaxed);
  return true;
}

void NoteQueue::SetQueueLowDetection(bool on) {
  lowDetect_.store(on, std::memory_order_relaxed);
}

bool NoteQueue::TakeQueueLow() {
  if (!lowDetect_.load(std::memory_order_relaxed)) {
    return false;
  }
  return lowLatch_.exchange(false, std::memory_order_acq_rel);
}

void NoteQueue::SetOnQueueLow(void (*hook)(void*), void* context) {
  onQueueLow_ = hook;
  onQueueLowContext_ = context;
}

ToneState NoteQueue::MusicTick() noexcept {
  std::uint64_t word = appended_.load(std::memory_order_acquire);
  if ((word & kRunningBit) == 0) {
    return {};
  }
  Taken taken = UnpackTaken(taken_.load(std::memory_order_relaxed));
  if (taken.ticksLeft > 0 && --taken.ticksLeft > 0) {
    taken_.store(Pack(taken), std::memory_order_release);
    return {true, false, soundingHz_};
  }
  if (UnpackAppended(word).entries == taken.entries) {
    if (appended_.compare_exchange_strong(word, word & ~kRunningBit, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
      soundingHz_ = 0;
      taken_.store(Pack(taken), std::memory_order_release);
      return {};
    }
    // The exchange failed: an entry was appended since the test.
  }
  return TakeEntry(taken, UnpackAppended(word));
}

ToneState NoteQueue::TakeEntry(Taken taken, const Appended& appended) noexcept {
  if (appended.entries == taken.entries) {
    // Not reached (see above); stay on and look again at the next tick.
    taken_.store(Pack(taken), std::memory_order_release);
    return {true, false, 0};
  }
  const QueueEntry entry = ring_[taken.entries % kSlots];
  taken.entries++;
  if (entry.kind == EntryKind::Note) {
    const auto waiting = static_cast<std::uint16_t>(appended.notes - taken.notes);
    if (lowDetect_.load(std::memory_order_relaxed) &&
        waiting == lowThreshold_.load(std::memory_order_relaxed)) {
      lowLatch_.store(true, std::memory_order_release);
      if (onQueueLow_ != nullptr) {
        onQueueLow_(onQueueLowContext_);
      }
    }
    taken.notes++;
  }
  taken.ticksLeft = entry.ticks;
  soundingHz_ = entry.frequency;
  taken_.store(Pack(taken), std::memory_order_release);
  return {true, true, entry.frequency};
}

int NoteQueue::waitingNotes() const {
  const Appended appended = UnpackAppended(appended_.load(std::memory_order_acquire));
  const Taken taken = UnpackTaken(taken_.load(std::memory_order_acquire));
  return static_cast<std::uint16_t>(appended.notes - taken.notes);
}

int NoteQueue::ticksLeft() const {
  return UnpackTaken(taken_.load(std::memory_order_acquire)).ticksLeft;
}

int NoteQueue::entriesQueued() const {
  const Appended appended = UnpackAppended(appended_.load(std::memory_order_acquire));
  const Taken taken = UnpackTaken(taken_.load(std::memory_order_acquire));
  return static_cast<int>(appended.entries - taken.entries);
}

bool NoteQueue::running() const {
  return (appended_.load(std::memory_order_acquire) & kRunningBit) != 0;
}

}  // namespace velqua
