// A tone output that passes everything on to another and writes down each
// entry as the note queue's tick takes it: kind, ticks, frequency and the
// tick it began on. For the virtual time base only, where the ticks run on
// the caller's thread (it allocates as it records).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/note_queue.h"
#include "platform/tone_output.h"

namespace velqua {

struct RecordedEntry {
  EntryKind kind = EntryKind::Note;
  std::uint16_t ticks = 0;  // as it sounded: shorter when the end cut it
  std::uint16_t frequencyHz = 0;
  std::int64_t startTick = 0;  // the first tick after Open is tick 1
  friend bool operator==(const RecordedEntry&, const RecordedEntry&) = default;
};

class EntryTap final : public ToneOutput, private TickClient {
 public:
  explicit EntryTap(ToneOutput& inner) : inner_(inner) {}

  // The queue whose ticks pass through here: its counts tell a note from a
  // gap and give the length of the entry just taken.
  void Watch(const NoteQueue& queue) { queue_ = &queue; }

  void Open(TickClient& client) override;
  void Wake() override { inner_.Wake(); }
  void Close() override;
  void AwaitTick() override { inner_.AwaitTick(); }

  // Every entry that sounded for at least one tick, in order.
  std::vector<RecordedEntry> Entries() const;
  // The tick at whose start the sound last stopped: the queue ran dry there,
  // or the output was closed during the tick before it.
  std::int64_t endTick() const { return endTick_; }

 private:
  ToneState Tick() noexcept override;

  ToneOutput& inner_;
  const NoteQueue* queue_ = nullptr;
  TickClient* client_ = nullptr;
  std::int64_t ticks_ = 0;
  std::int64_t endTick_ = 0;
  bool sounding_ = false;
  std::vector<RecordedEntry> taken_;
};

}  // namespace velqua
