// WAV files of 16-bit PCM, mono.
#pragma once

#include <cstdint>
#include <span>

#include "console/byte_string.h"

namespace velqua {

inline constexpr int kWavHeaderBytes = 44;

// The most samples a WAV file holds: its sizes are 32-bit byte counts.
inline constexpr std::uint64_t kWavMaximumSamples = (0xFFFFFFFFull - 36) / 2;

// Samples from -1 to 1 (beyond is clipped), rounded to 16 bits.
ByteString MakeWavFile(std::span<const float> samples, std::uint32_t sampleRateHz);

// The header of a file of sampleCount samples (at most kWavMaximumSamples),
// for the samples to follow it.
ByteString MakeWavHeader(std::uint64_t sampleCount, std::uint32_t sampleRateHz);
void AppendWavSamples(ByteString& bytes, std::span<const float> samples);

}  // namespace velqua
