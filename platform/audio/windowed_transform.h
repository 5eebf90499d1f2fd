// The discrete Fourier transform of a stretch of samples weighted by a
// cosine-sum window, w(n) = sum of a_k cos(2 pi k n / N): what a measurement
// of the rendered tone reads its harmonics and aliases from.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace velqua {

// Bins 0 to N - 1 for N samples; N a power of two (a radix-2 transform).
std::vector<std::complex<double>> WindowedTransform(std::span<const double> samples,
                                                    std::span<const double> window);
std::vector<std::complex<double>> WindowedTransform(std::span<const float> samples,
                                                    std::span<const double> window);

}  // namespace velqua
