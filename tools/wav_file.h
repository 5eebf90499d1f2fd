// WAV files of 16-bit PCM, mono.
#pragma once

#include <cstdint>
#include <span>

#include "console/byte_string.h"

namespace velqua {

inline constexpr int kWavHeaderBytes = 44;

// Samples from -1 to 1 (beyond is clipped), rounded to 16 bits.
ByteString MakeWavFile(std::span<const float> samples, std::uint32_t sampleRateHz);

}  // namespace velqua
