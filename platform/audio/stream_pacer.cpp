#include "platform/audio/stream_pacer.h"

#include <algorithm>

namespace velqua {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

}  // namespace

StreamPacer::StreamPacer(DeviceClock clock, std::int64_t sampleRateHz, std::int64_t bufferFrames)
    : clock_(clock),
      rate_(sampleRateHz),
      tolerance_(bufferFrames + sampleRateHz * kToleranceMilliseconds / 1000),
      window_(sampleRateHz * kWindowMilliseconds / 1000) {}

std::int64_t StreamPacer::SamplesAt(std::int64_t nanoseconds) const {
  // Whole seconds apart, so that the product stays within 64 bits.
  return nanoseconds / kSecond * rate_ + nanoseconds % kSecond * rate_ / kSecond;
}

std::int64_t StreamPacer::NanosecondsAt(std::int64_t samples) const {
  return samples / rate_ * kSecond + (samples % rate_ * kSecond + rate_ - 1) / rate_;
}

StreamPacer::Step StreamPacer::Next(std::int64_t nowNanoseconds, std::int64_t frames) {
  if (!started_) {
    started_ = true;
    origin_ = nowNanoseconds;
    windowEnd_ = window_;
  }
  const std::int64_t clockSamples = SamplesAt(std::max<std::int64_t>(0, nowNanoseconds - origin_));
  const Step step = clock_ == DeviceClock::RealTime ? NextRealTime(clockSamples, frames)
                                                    : NextUntrusted(clockSamples);
  position_ += frames + step.shiftSamples;
  return step;
}

// A real-time device is ahead of the tune's clock by what its server holds,
// which a callback tops up: after each one the lead is about the same. A
// dropout lowers it for good (the server played on from where it ran dry,
// late); a late callback that the server's buffer covered does not, once
// the server has caught up, which it does within a window. So the largest
// lead of a window is compared with the usual one, and the difference,
// beyond the tolerance, is what the stream lost or gained.
StreamPacer::Step StreamPacer::NextRealTime(std::int64_t clockSamples, std::int64_t frames) {
  const std::int64_t lead = position_ + frames - clockSamples;
  windowLead_ = windowSeen_ ? std::max(windowLead_, lead) : lead;
  windowSeen_ = true;
  if (clockSamples < windowEnd_) {
    return {};
  }
  const std::int64_t seen = windowLead_;
  windowEnd_ = clockSamples + window_;
  windowSeen_ = false;
  if (windowsClosed_ < 2) {
    ++windowsClosed_;
    usualLead_ = seen;  // the prefill's, then the settled stream's
    return {};
  }
  const std::int64_t behind = usualLead_ - seen;
  if (behind > tolerance_ || behind < -tolerance_) {
    return Shift(behind);
  }
  return {};
}

// No real device plays the stream: it is given no more than the tune's
// clock has reached. Nothing is dropped from it when it is late (a busy
// machine, a driver whose clock is slow): nobody hears the lateness, and
// the disk driver's file keeps every sample of the tune.
StreamPacer::Step StreamPacer::NextUntrusted(std::int64_t clockSamples) {
  if (position_ > clockSamples) {
    return {0, origin_ + NanosecondsAt(position_)};
  }
  return {};
}

StreamPacer::Step StreamPacer::Shift(std::int64_t samples) {
  if (samples > 0) {
    ++dropouts_;
    samplesLost_ += samples;
  } else {
    samplesHeld_ -= samples;
  }
  return {samples, -1};
}

}  // namespace velqua
