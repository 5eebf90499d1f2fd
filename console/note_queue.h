// The note queue and the tick that sounds it: tones, rests and gaps played
// back to back on the music's own time base. Shared between the show's
// thread (appends, queue-low operations) and the time base (MusicTick).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <source_location>

#include "console/lifetime.h"
#include "platform/tone_output.h"

namespace velqua {

enum class EntryKind : std::uint8_t { Gap = 0, Note = 1 };

struct QueueEntry {
  EntryKind kind = EntryKind::Gap;
  std::uint16_t ticks = 1;
  std::uint16_t frequency = 0;
};

class NoteQueue final : public TickClient {
 public:
  static constexpr int kCapacity = 38;

  NoteQueue(ToneOutput& tone, Lifetime& lifetime);

  bool AppendEntry(EntryKind kind, std::uint16_t ticks, std::uint16_t frequency,
                   std::source_location where = std::source_location::current());
  void StartOutput();
  bool IsBusy() const;
  void MusicStartup();
  void MusicShutdown();
  bool SetQueueLowThreshold(std::int16_t n);
  void SetQueueLowDetection(bool on);
  bool TakeQueueLow();
  // Called in the context of MusicTick right after lowLatch is set; must
  // only set a flag.
  void SetOnQueueLow(void (*hook)(void*), void* context);

  ToneState MusicTick() noexcept;
  ToneState Tick() noexcept override { return MusicTick(); }

  // Waits on the time base (for room, or for foreground music).
  void AwaitTick() { tone_.AwaitTick(); }

  // For tests.
  int waitingNotes() const;
  int ticksLeft() const;
  bool running() const;
  int lowThreshold() const;

 private:
  ToneOutput& tone_;
  Lifetime& lifetime_;
};

}  // namespace velqua
