#include "platform/web/web_time_base.h"

#include <algorithm>

#include "platform/simulated/simulated_machine.h"
#include "platform/web/page_bridge.h"

namespace velqua {

namespace {

constexpr std::int64_t kBinNanoseconds = 100'000;

// How long a due tick may wait for the show's next wake-up. What a tick
// sounds is placed by its number, a lead of 40 ms or more later, so a tick
// run this late is heard on time; waking for every tick (each 1.7 ms) would
// cost the page a timer and an unwinding of the show's stack each time.
constexpr std::int64_t kTickSlackNanoseconds = 16'000'000;

// What the speaker gives out after a tick: the wave, or silence.
int SoundingHz(const ToneState& state) {
  return state.running ? state.frequencyHz : 0;
}

}  // namespace

void TickLateness::Add(std::int64_t lateNanoseconds) {
  const std::int64_t late = std::max<std::int64_t>(lateNanoseconds, 0);
  // 250,000 ns falls in bin 2, which QuantileNanoseconds reports by its upper edge, 300,000.
  const std::int64_t bin = std::min<std::int64_t>(late / kBinNanoseconds, kBins - 1);
  counts[static_cast<std::size_t>(bin)]++;
  ticks++;
  maximumNanoseconds = std::max(maximumNanoseconds, late);
}

std::int64_t TickLateness::QuantileNanoseconds(double fraction) const {
  const auto wanted = static_cast<std::int64_t>(fraction * static_cast<double>(ticks));
  std::int64_t seen = 0;
  for (int bin = 0; bin < kBins; ++bin) {
    seen += counts[static_cast<std::size_t>(bin)];
    // With 4 ticks and fraction 0.5, wanted is 2, so the bin holding the third tick answers. The
    // second test lets fraction 1 stop at the last filled bin.
    if (seen > wanted || seen == ticks) {
      return (bin + 1) * kBinNanoseconds;
    }
  }
  return 0;
}

void WebTimeBase::Open(TickClient& client) {
  client_ = &client;
  originNanoseconds_ = page::NowNanoseconds();
  ticksRun_ = 0;
  soundingHz_ = 0;
  page::ToneOpened();
}

void WebTimeBase::Close() {
  if (client_ == nullptr) {
    return;
  }
  client_ = nullptr;
  page::ToneClosed(ticksRun_);
}

std::int64_t WebTimeBase::DueNanoseconds(std::int64_t tick) const {
  return originNanoseconds_ + TickStartNanoseconds(tick);
}

void WebTimeBase::RunDueTicks() {
  if (client_ == nullptr) {
    return;
  }
  const std::int64_t now = page::NowNanoseconds();
  // The time is read once, so ticks falling due during this loop wait for the next call.
  while (client_ != nullptr && DueNanoseconds(ticksRun_) <= now) {
    const ToneState state = client_->Tick();
    lateness_.Add(now - DueNanoseconds(ticksRun_));
    const int hz = SoundingHz(state);
    if (hz != soundingHz_) {
      soundingHz_ = hz;
      page::ToneChanged(ticksRun_, hz);
    }
    ticksRun_++;
  }
}

void WebTimeBase::WaitUntil(std::int64_t deadlineNanoseconds, const std::function<bool()>& done) {
  bool slept = false;
  for (;;) {
    RunDueTicks();
    const std::int64_t now = page::NowNanoseconds();
    if (slept && (now >= deadlineNanoseconds || (done && done()))) {
      return;
    }
    std::int64_t wake = deadlineNanoseconds;
    if (client_ != nullptr) {
      wake = std::min(wake, DueNanoseconds(ticksRun_) + kTickSlackNanoseconds);
    }
    page::Sleep(wake - now);
    slept = true;
  }
}

std::int64_t WebTimeBase::ShowNow() {
  const std::int64_t now = page::NowNanoseconds();
  if (now > showTime_ + kLateWakeNanoseconds) {
    showTime_ = now;
  }
  return showTime_;
}

void WebTimeBase::PayOwed() {
  if (showTime_ > page::NowNanoseconds()) {
    WaitUntil(showTime_, nullptr);
  }
}

void WebTimeBase::AwaitTick() {
  const std::int64_t after = ticksRun_;
  // A tick can fall due between WaitUntil's run of ticks and its clock reading, so one wait may
  // return without it.
  while (client_ != nullptr && ticksRun_ == after) {
    WaitUntil(DueNanoseconds(ticksRun_), nullptr);
  }
}

}  // namespace velqua
