// The note queue and the tick that sounds it: tones, rests and gaps played
// back to back on the music's own time base. Shared between the show's
// thread (appends, queue-low operations) and the time base (MusicTick).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <source_location>

#include "console/lifetime.h"
#include "platform/tone_output.h"

namespace velqua {

enum class EntryKind : std::uint8_t { Gap = 0, Note = 1 };

struct QueueEntry {
  EntryKind kind = EntryKind::Gap;
  std::uint16_t ticks = 1;
  std::uint16_t frequency = 0;
  friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

// The queue's storage is 192 bytes of 5-byte entries, and an entry is
// accepted while no more than 187 bytes are taken: 38 entries at most.
inline constexpr int kQueueStorageBytes = 192;
inline constexpr int kQueueEntryBytes = 5;
inline constexpr int kQueueAcceptBytes = kQueueStorageBytes - kQueueEntryBytes;

// Whole hertz from 1 to 36 are below what the tone generator's 16-bit
// divisor of 1193180 Hz can make; 0 is silence.
inline constexpr std::uint16_t kLowestAudibleHz = 37;

class NoteQueue final : public TickClient {
 public:
  static constexpr int kCapacity = kQueueAcceptBytes / kQueueEntryBytes + 1;
  static_assert(kCapacity == 38);

  NoteQueue(ToneOutput& tone, Lifetime& lifetime);
  ~NoteQueue() override;
  NoteQueue(const NoteQueue&) = delete;
  NoteQueue& operator=(const NoteQueue&) = delete;

  // Appends one entry at the tail; false, and nothing appended, when it does
  // not fit. A frequency of 1 to 36 Hz raises 5. A tick count of 0 is taken
  // as 1: every entry sounds for at least one tick.
  bool AppendEntry(EntryKind kind, std::uint16_t ticks, std::uint16_t frequency,
                   std::source_location where = std::source_location::current());
  // Switches the tick process on if it is off; the first tick then takes the
  // first entry.
  void StartOutput();
  // More than one note waiting, or more than one tick left of the sounding
  // entry.
  bool IsBusy() const;
  // The music start slot: empties the queue and starts the time base, idle.
  void MusicStartup();
  // The music end slot: silences at once and stops the time base (no tick
  // runs after it returns), then drops every entry.
  void MusicShutdown();
  bool SetQueueLowThreshold(std::int16_t n);
  void SetQueueLowDetection(bool on);
  // Takes the queue-low report in one step.
  bool TakeQueueLow();
  // Called in the context of MusicTick right after lowLatch is set; must
  // only set a flag. Install it while the output is idle (at start-up): the
  // tick reads it without synchronisation of its own, ordered after the
  // StartOutput that follows.
  void SetOnQueueLow(void (*hook)(void*), void* context);

  // One tick of the time base. Never waits, takes no lock, allocates
  // nothing; one atomic load when the tick process is off. Successive calls
  // must be ordered one after the other (one thread, or a hand-over that
  // synchronises).
  ToneState MusicTick() noexcept;
  ToneState Tick() noexcept override { return MusicTick(); }

  // Waits on the time base (for room, or for foreground music).
  void AwaitTick() { tone_.AwaitTick(); }

  // Observers, read on the show's thread.
  int waitingNotes() const;
  int ticksLeft() const;
  int entriesQueued() const;
  bool running() const;
  int lowThreshold() const { return lowThreshold_.load(std::memory_order_relaxed); }
  bool lowDetect() const { return lowDetect_.load(std::memory_order_relaxed); }
  bool lowLatch() const { return lowLatch_.load(std::memory_order_relaxed); }

 private:
  // What the show's thread publishes: entries and notes ever appended (free
  // running counters) and the running switch, in one word so that one
  // atomic step changes them together.
  struct Appended {
    std::uint32_t entries = 0;
    std::uint16_t notes = 0;
    bool running = false;
  };
  // What the tick publishes: entries and notes ever taken, and the ticks
  // left of the sounding entry.
  struct Taken {
    std::uint32_t entries = 0;
    std::uint16_t notes = 0;
    std::uint16_t ticksLeft = 0;
  };
  static std::uint64_t Pack(const Appended& a);
  static Appended UnpackAppended(std::uint64_t word);
  static std::uint64_t Pack(const Taken& t);
  static Taken UnpackTaken(std::uint64_t word);

  // A power of two at least kCapacity, so that the 32-bit counters index
  // the ring across their wrap-around.
  static constexpr std::uint32_t kSlots = 64;
  static_assert(kSlots >= kCapacity && (kSlots & (kSlots - 1)) == 0);
  // The tick may run on an audio callback: its atomics must not hide a lock.
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
                std::atomic<std::int16_t>::is_always_lock_free &&
                std::atomic<bool>::is_always_lock_free);

  void Empty();
  ToneState TakeEntry(Taken taken, const Appended& appended) noexcept;

  ToneOutput& tone_;
  Lifetime& lifetime_;
  std::array<QueueEntry, kSlots> ring_{};
  std::atomic<std::uint64_t> appended_{0};
  std::atomic<std::uint64_t> taken_{0};
  std::atomic<std::int16_t> lowThreshold_{0};
  std::atomic<bool> lowDetect_{false};
  std::atomic<bool> lowLatch_{false};
  void (*onQueueLow_)(void*) = nullptr;
  void* onQueueLowContext_ = nullptr;
  std::uint16_t soundingHz_ = 0;  // the tick's own
  bool timeBaseOpen_ = false;     // the show's thread's own
};

}  // namespace velqua
