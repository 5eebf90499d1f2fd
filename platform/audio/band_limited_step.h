// The band-limited unit step: the response of a linear-phase low-pass filter
// (Kaiser-windowed sinc) to a step at time 0, as a finely sampled table.
// Summing one such step per edge of a square wave gives the wave without the
// harmonics above half the sample rate that would fold back as aliases.
#pragma once

#include <vector>

namespace velqua {

class BandLimitedStep {
 public:
  // The step rises over 2 x kHalfWidthSamples samples (the filter's taps),
  // centred on the edge: at -kHalfWidthSamples it is exactly 0, from
  // +kHalfWidthSamples on exactly 1, and at 0 it is exactly 1/2.
  static constexpr int kHalfWidthSamples = 16;
  // Table points per sample; linear interpolation between them is accurate
  // to about 1e-6 of the step.
  static constexpr int kPointsPerSample = 512;

  // The one table, built on first use (a few milliseconds) and never
  // changed; safe to share between threads.
  static const BandLimitedStep& Shared();

  // The step's value at a table position: (offset from the edge in samples
  // + kHalfWidthSamples) x kPointsPerSample, in
  // [0, 2 x kHalfWidthSamples x kPointsPerSample).
  double AtPoint(double position) const noexcept {
    const auto index = static_cast<std::size_t>(position);
    const double fraction = position - static_cast<double>(index);
    const double low = table_[index];
    return low + fraction * (table_[index + 1] - low);
  }

 private:
  BandLimitedStep();
  std::vector<double> table_;
};

}  // namespace velqua
