// The synthesis of the page's audio worklet: the terminal edition's tone
// renderer, fed by the tone changes the show's time base stamped with their
// tick numbers. Built as a small wasm module of its own, which the worklet
// instantiates in its own scope; it imports nothing.
#include <algorithm>
#include <cstdint>
#include <new>
#include <span>

#include "platform/audio/tone_renderer.h"

namespace velqua {
namespace {

// The ticks as the show ran them, replayed on the worklet's sample clock:
// a change stamped with tick T takes effect at tick T. Changes come in
// tick order; the ring holds far more than a lead's worth of them.
class StampedTicks final : public TickClient {
 public:
  static constexpr std::size_t kCapacity = 4096;

  bool Add(std::int64_t tick, int frequencyHz) {
    if (count_ == kCapacity) {
      return false;
    }
    changes_[(first_ + count_) % kCapacity] = {tick, frequencyHz};
    count_++;
    return true;
  }
  void CloseAt(std::int64_t tick) { closedAt_ = tick; }

  ToneState Tick() noexcept override {
    while (count_ > 0 && changes_[first_].tick <= nextTick_) {
      soundingHz_ = changes_[first_].frequencyHz;
      first_ = (first_ + 1) % kCapacity;
      count_--;
    }
    const bool closed = closedAt_ >= 0 && nextTick_ >= closedAt_;
    nextTick_++;
    if (closed || soundingHz_ == 0) {
      return ToneState{};
    }
    return ToneState{true, false, static_cast<std::uint16_t>(soundingHz_)};
  }

 private:
  struct Change {
    std::int64_t tick;
    int frequencyHz;
  };
  Change changes_[kCapacity]{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::int64_t nextTick_ = 0;
  std::int64_t closedAt_ = -1;
  int soundingHz_ = 0;
};

// The worklet renders 128 frames at a time.
constexpr std::size_t kRenderQuantum = 128;

struct Synth {
  StampedTicks ticks;
  ToneRenderer renderer{ticks};
  float block[kRenderQuantum]{};
};

}  // namespace
}  // namespace velqua

using velqua::kRenderQuantum;
using velqua::Synth;

extern "C" {

__attribute__((export_name("synth_new"))) Synth* synth_new() {
  return new (std::nothrow) Synth;
}

// 0 when the ring is full (the change is lost).
__attribute__((export_name("synth_change"))) int synth_change(Synth* synth, double tick, int hz) {
  return synth->ticks.Add(static_cast<std::int64_t>(tick), hz) ? 1 : 0;
}

__attribute__((export_name("synth_close"))) void synth_close(Synth* synth, double tick) {
  synth->ticks.CloseAt(static_cast<std::int64_t>(tick));
}

// The next `count` samples (at most one render quantum) at 48 kHz.
__attribute__((export_name("synth_render"))) float* synth_render(Synth* synth, int count) {
  const std::size_t frames =
      count < 0 ? 0 : std::min(static_cast<std::size_t>(count), velqua::kRenderQuantum);
  synth->renderer.Render(std::span<float>(synth->block, frames));
  return synth->block;
}

// Ticks run so far: the ticks of the samples rendered.
__attribute__((export_name("synth_ticks"))) double synth_ticks(Synth* synth) {
  return static_cast<double>(synth->renderer.ticksRun());
}

}  // extern "C"
