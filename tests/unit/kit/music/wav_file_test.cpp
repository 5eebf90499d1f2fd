/*
 * Checks a small WAV file byte by byte, little-endian header fields first and then the 16-bit
 * samples.
 */
#include "kit/music/wav_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace velqua {
namespace {

TEST(WavFile, HeaderAndSamples) {
  const std::vector<float> samples = {0.0f, 0.5f, -1.0f, 2.0f};
  const ByteString wav = MakeWavFile(samples, 48000);
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The length is passed because the literal contains zero bytes.
  EXPECT_EQ(wav.substr(4, 4), ByteString("\x2C\x00\x00\x00", 4));  // 36 + 8
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // PCM, mono, 48000 Hz, 96000 bytes a second, 2 bytes a frame, 16 bits.
  EXPECT_EQ(wav.substr(16, 20), ByteString("\x10\x00\x00\x00\x01\x00\x01\x00\x80\xBB\x00\x00"
                                           "\x00\x77\x01\x00\x02\x00\x10\x00",
                                           20));
  EXPECT_EQ(wav.substr(36, 8), ByteString("data\x08\x00\x00\x00", 8));
  // Full scale is 32767: 0.5 rounds up to 16384, -1.0 becomes -32767, and 2.0 is clamped to 32767.
  EXPECT_EQ(wav.substr(44), ByteString("\x00\x00\x00\x40\x01\x80\xFF\x7F", 8));
}

}  // namespace
}  // namespace velqua
