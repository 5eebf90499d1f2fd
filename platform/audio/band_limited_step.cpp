#include "platform/audio/band_limited_step.h"

#include <cmath>
#include <numbers>

namespace velqua {

namespace {

// Filter design, in cycles per sample. The Kaiser window's beta of 9 keeps
// its side lobes near -90 dB; over 32 taps that buys a transition band of
// about 0.18, placed so that the stop band starts at half the sample rate:
// whatever would fold back is at least 90 dB down, and the pass band still
// reaches 15 kHz at 48 kHz.
constexpr double kCutoff = 0.41;
constexpr double kKaiserBeta = 9.0;
// Modified Bessel function of the first kind, order 0, by its power series;
// the terms fall below 1e-17 of the sum long before 60 of them.
double BesselI0(double x) {
  const double quarterSquare = x * x / 4.0;
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k < 60 && term > 1e-17 * sum; ++k) {
    term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
    sum += term;
  }
  return sum;
}

// The windowed-sinc impulse response at time t samples from its centre.
double Kernel(double t) {
  constexpr double half = BandLimitedStep::kHalfWidthSamples;
  const double ratio = t / half;
  if (ratio <= -1.0 || ratio >= 1.0) {
    return 0.0;
  }
  const double window =
      BesselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / BesselI0(kKaiserBeta);
  const double x = 2.0 * kCutoff * t;
  const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return 2.0 * kCutoff * sinc * window;
}

}  // namespace

const BandLimitedStep& BandLimitedStep::Shared() {
  static const BandLimitedStep step;
  return step;
}

BandLimitedStep::BandLimitedStep() {
  // The running integral of the kernel by Simpson's rule, one panel per
  // table interval (kernel values at the interval's ends and middle; the
  // kernel is even, so half of them suffice), normalised to end at 1, then
  // made exactly antisymmetric about 1/2 so that every edge's half-way point
  // lies on the edge itself.
  constexpr int points = 2 * kHalfWidthSamples * kPointsPerSample;
  constexpr int halfSteps = 2 * points;
  constexpr double halfStep = 1.0 / (2 * kPointsPerSample);
  std::vector<double> kernel(halfSteps + 1);
  for (int i = 0; i <= halfSteps / 2; ++i) {
    const double value = Kernel(static_cast<double>(i - halfSteps / 2) * halfStep);
    kernel[static_cast<std::size_t>(i)] = value;
    kernel[static_cast<std::size_t>(halfSteps - i)] = value;
  }
  table_.assign(points + 1, 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(points); ++i) {
    sum += halfStep / 3.0 * (kernel[2 * i] + 4.0 * kernel[2 * i + 1] + kernel[2 * i + 2]);
    table_[i + 1] = sum;
  }
  for (double& value : table_) {
    value /= sum;
  }
  for (int i = 0; i <= points / 2; ++i) {
    const auto low = static_cast<std::size_t>(i);
    const auto high = static_cast<std::size_t>(points - i);
    const double rising = (table_[low] + 1.0 - table_[high]) / 2.0;
    table_[low] = rising;
    table_[high] = 1.0 - rising;
  }
}

}  // namespace velqua
