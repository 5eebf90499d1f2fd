/*
 * Weights real samples by a cosine-sum window and takes their discrete Fourier transform. Both
 * overloads share one template, which transforms a complex copy in place, so the caller's samples
 * stay as they are. The bins are not divided by N or by the window's sum.
 */
#include "platform/audio/windowed_transform.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace velqua {

namespace {

// The coefficients carry their own signs and the period is N, not N - 1: with 0.5, -0.5 and N = 8,
// w(0) is 0 and w(4) is 1.
double WindowAt(std::span<const double> window, std::size_t n, std::size_t size) {
  double w = 0.0;
  for (std::size_t k = 0; k < window.size(); ++k) {
    w += window[k] *
         std::cos(2 * std::numbers::pi * static_cast<double>(k * n) / static_cast<double>(size));
  }
  return w;
}

// In place, radix 2: the bit-reversed order, then the butterflies.
void Transform(std::vector<std::complex<double>>& x) {
  const std::size_t size = x.size();
  // j is i with its bits reversed, counted up by carrying downwards from the top bit: 4, 2, 6, 1,
  // 5, 3, 7 for size 8.
  for (std::size_t i = 1, j = 0; i < size; ++i) {
    std::size_t bit = size >> 1;
    for (; j & bit; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    // Swaps each pair once; a second swap would undo the first.
    if (i < j) {
      std::swap(x[i], x[j]);
    }
  }
  // Needs a power of two: with size 3, the first pass would reach x[3].
  for (std::size_t length = 2; length <= size; length <<= 1) {
    const std::complex<double> root =
        std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t i = 0; i < size; i += length) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < length / 2; ++k, w *= root) {
        const std::complex<double> odd = w * x[i + k + length / 2];
        x[i + k + length / 2] = x[i + k] - odd;
        x[i + k] += odd;
      }
    }
  }
}

template <typename Sample>
std::vector<std::complex<double>> Windowed(std::span<const Sample> samples,
                                           std::span<const double> window) {
  std::vector<std::complex<double>> x(samples.size());
  for (std::size_t n = 0; n < samples.size(); ++n) {
    x[n] = WindowAt(window, n, samples.size()) * static_cast<double>(samples[n]);
  }
  Transform(x);
  return x;
}

}  // namespace

std::vector<std::complex<double>> WindowedTransform(std::span<const double> samples,
                                                    std::span<const double> window) {
  return Windowed(samples, window);
}

std::vector<std::complex<double>> WindowedTransform(std::span<const float> samples,
                                                    std::span<const double> window) {
  return Windowed(samples, window);
}

}  // namespace velqua
