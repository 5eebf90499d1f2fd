/*
 * Builds a mono 16-bit WAV in memory: a fixed header of 44 bytes, then two bytes for each sample.
 * The header needs the sample count up front, so a caller that streams makes it first and appends
 * the samples in blocks.
 */
#include "kit/music/wav_file.h"

#include <algorithm>
#include <cmath>

namespace velqua {

namespace {

// Writes the low `size` bytes of the value, lowest first as RIFF wants: 48000 (BB80h) in 4 bytes
// becomes 80 BB 00 00.
void Append(ByteString& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; i++) {
    bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  }
}

}  // namespace

ByteString MakeWavHeader(std::uint64_t sampleCount, std::uint32_t sampleRateHz) {
  constexpr std::uint32_t kBytesPerSample = 2;
  // The cast keeps 32 bits, so a count above kWavMaximumSamples would wrap; the caller has to
  // check it beforehand.
  const auto dataBytes = static_cast<std::uint32_t>(sampleCount * kBytesPerSample);
  ByteString bytes;
  bytes += "RIFF";
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36, plus the data.
  Append(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  Append(bytes, 16, 4);  // the size of the format chunk
  Append(bytes, 1, 2);   // PCM
  Append(bytes, 1, 2);   // one channel
  Append(bytes, sampleRateHz, 4);
  Append(bytes, sampleRateHz * kBytesPerSample, 4);  // bytes per second
  Append(bytes, kBytesPerSample, 2);                 // bytes per frame
  Append(bytes, 16, 2);                              // bits per sample
  bytes += "data";
  Append(bytes, dataBytes, 4);
  return bytes;
}

void AppendWavSamples(ByteString& bytes, std::span<const float> samples) {
  for (const float sample : samples) {
    // Scaling by 32767 on both sides keeps the range symmetric: -1 gives -32767, and 0.5 gives
    // 16383.5, which rounds to 16384.
    const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    // Going through 16 bits unsigned keeps the two's complement pattern of a negative sample: -1
    // is stored as FF FF.
    Append(bytes, static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)), 2);
  }
}

ByteString MakeWavFile(std::span<const float> samples, std::uint32_t sampleRateHz) {
  ByteString bytes = MakeWavHeader(samples.size(), sampleRateHz);
  AppendWavSamples(bytes, samples);
  return bytes;
}

}  // namespace velqua
