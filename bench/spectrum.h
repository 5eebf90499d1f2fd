// A power spectrum of a stretch of samples: Blackman-Harris window (4
// terms, side lobes below -92 dB) and a radix-2 FFT.
#pragma once

#include <vector>

namespace velqua::bench {

// Power per bin, bins 0 to N/2, for N samples (N a power of two).
std::vector<double> PowerSpectrum(const std::vector<double>& samples);

// Half-width in bins of the window's main lobe.
inline constexpr int kMainLobeBins = 4;

}  // namespace velqua::bench
