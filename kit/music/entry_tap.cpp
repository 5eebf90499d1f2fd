/*
 * Sits between a tone output and its tick client, and tells what a tick took by comparing the
 * queue's counts before and after it. Watch must come before the first tick, since Tick reads the
 * queue. Entries then trims the raw list to what was heard.
 */
#include "kit/music/entry_tap.h"

#include <algorithm>

namespace velqua {

void EntryTap::Open(TickClient& client) {
  client_ = &client;
  inner_.Open(*this);
}

void EntryTap::Close() {
  inner_.Close();
  if (sounding_) {
    // Closed during tick ticks_: the entry sounded up to its start.
    endTick_ = ticks_;
    sounding_ = false;
  }
}

ToneState EntryTap::Tick() noexcept {
  const int notesBefore = queue_->waitingNotes();
  const ToneState state = client_->Tick();
  ticks_++;
  if (state.entryStarted) {
    const EntryKind kind = queue_->waitingNotes() < notesBefore ? EntryKind::Note : EntryKind::Gap;
    taken_.push_back(
        {kind, static_cast<std::uint16_t>(queue_->ticksLeft()), state.frequencyHz, ticks_});
    sounding_ = true;
  } else if (!state.running && sounding_) {
    endTick_ = ticks_;
    sounding_ = false;
  }
  return state;
}

std::vector<RecordedEntry> EntryTap::Entries() const {
  std::vector<RecordedEntry> entries;
  for (std::size_t i = 0; i < taken_.size(); i++) {
    RecordedEntry entry = taken_[i];
    // Ten ticks from tick 5 would end at 15; if the next entry starts at 12, 7 remain. An entry
    // closed during its own first tick has 0 left and is dropped below.
    std::int64_t end = entry.startTick + entry.ticks;
    if (i + 1 < taken_.size()) {
      end = taken_[i + 1].startTick;
    } else if (!sounding_) {
      end = endTick_;
    }
    entry.ticks =
        static_cast<std::uint16_t>(std::min<std::int64_t>(entry.ticks, end - entry.startTick));
    if (entry.ticks > 0) {
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace velqua
