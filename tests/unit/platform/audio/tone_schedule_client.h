// A stand-in for the note queue in tone output tests: plays a fixed list of
// entries back to back from the first tick on, then reports the tick process
// off. Counts its ticks.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/tone_output.h"

namespace velqua::testing {

struct ToneEntry {
  int ticks;
  std::uint16_t frequencyHz;
};

class ToneScheduleClient final : public TickClient {
 public:
  explicit ToneScheduleClient(std::vector<ToneEntry> entries, bool repeat = false)
      : entries_(std::move(entries)), repeat_(repeat) {}

  ToneState Tick() noexcept override {
    ticks.fetch_add(1, std::memory_order_relaxed);
    if (left_ > 1) {
      --left_;
      return {true, false, frequencyHz_};
    }
    if (next_ == entries_.size()) {
      if (!repeat_ || entries_.empty()) {
        left_ = 0;
        frequencyHz_ = 0;
        return {};
      }
      next_ = 0;
    }
    const ToneEntry& entry = entries_[next_++];
    left_ = entry.ticks;
    frequencyHz_ = entry.frequencyHz;
    return {true, true, frequencyHz_};
  }

  std::atomic<std::int64_t> ticks{0};

 private:
  std::vector<ToneEntry> entries_;
  bool repeat_;
  std::size_t next_ = 0;
  int left_ = 0;
  std::uint16_t frequencyHz_ = 0;
};

}  // namespace velqua::testing
