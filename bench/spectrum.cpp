/*
 * Turns N real samples into N/2 + 1 powers: PowerSpectrum weights them with a window, transforms
 * them in place with Fft and takes squared magnitudes, unscaled by N or the window's gain. N must
 * be a power of two, which is not checked.
 */
#include "bench/spectrum.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace velqua::bench {
namespace {

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // j runs through the bit-reversed indices by adding one from the top bit down: for n = 8, i = 1,
  // 2, 3 gives j = 4, 2, 6. Swapping only when i < j moves each pair once.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(a[i], a[j]);
    }
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2 * std::numbers::pi / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += length) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const auto u = a[i + k];
        const auto v = a[i + k + length / 2] * w;
        a[i + k] = u + v;
        a[i + k + length / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

std::vector<double> PowerSpectrum(const std::vector<double>& samples) {
  const std::size_t n = samples.size();
  std::vector<std::complex<double>> a(n);
  constexpr double c[4] = {0.35875, 0.48829, 0.14128, 0.01168};
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double window =
        c[0] - c[1] * std::cos(x) + c[2] * std::cos(2 * x) - c[3] * std::cos(3 * x);
    a[i] = samples[i] * window;
  }
  Fft(a);
  // For real samples the bins above N/2 mirror those below, so they are dropped.
  std::vector<double> power(n / 2 + 1);
  for (std::size_t i = 0; i < power.size(); ++i) {
    power[i] = std::norm(a[i]);
  }
  return power;
}

}  // namespace velqua::bench
