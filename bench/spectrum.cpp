/*
 * Windows and transforms real samples, then keeps each bin's squared magnitude.
 */
#include "bench/spectrum.h"

#include <complex>

#include "platform/audio/windowed_transform.h"

namespace velqua::bench {

std::vector<double> PowerSpectrum(const std::vector<double>& samples) {
  // Blackman-Harris, 4 terms.
  static constexpr double kWindow[] = {0.35875, -0.48829, 0.14128, -0.01168};
  const auto bins = WindowedTransform(samples, kWindow);
  // For real input the bins above N/2 mirror those below, so 1024 samples need only 513.
  std::vector<double> power(samples.size() / 2 + 1);
  for (std::size_t i = 0; i < power.size(); ++i) {
    power[i] = std::norm(bins[i]);
  }
  return power;
}

}  // namespace velqua::bench
