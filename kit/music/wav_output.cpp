/*
 * Streams rendered music into a WAV output. The exact sample count is computed before rendering
 * because the header, which is written first, carries the sizes; each rendered block is then
 * converted and written in turn.
 */
#include "kit/music/wav_output.h"

#include "kit/kit_error.h"
#include "kit/music/sample_rendering.h"
#include "kit/music/wav_file.h"
#include "platform/audio/tone_renderer.h"

namespace velqua {

namespace {

// Whole minutes, rounded down: the WAV limit of 2147483629 samples at 48000 Hz is 44739 seconds,
// shown as "12 h 25 min".
std::string Duration(std::uint64_t samples) {
  const std::uint64_t minutes = samples / kToneSampleRateHz / 60;
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace

void WriteWavOutput(const std::string& name, const MusicRecording& recording,
                    const OutputRequest& request) {
  const auto sampleCount = static_cast<std::uint64_t>(RenderedSamples(recording));
  if (sampleCount > kWavMaximumSamples) {
    throw KitFailure("the music lasts " + Duration(sampleCount) + "; a WAV file holds at most " +
                     Duration(kWavMaximumSamples) + " of 48000 Hz 16-bit sound");
  }
  OutputFile output(name, request);
  output.Write(MakeWavHeader(sampleCount, kToneSampleRateHz));
  // One buffer serves all the blocks: it is cleared and refilled each time, so it holds no more
  // than one block of converted samples.
  ByteString bytes;
  RenderRecording(recording, [&](std::span<const float> samples) {
    bytes.clear();
    AppendWavSamples(bytes, samples);
    output.Write(bytes);
  });
  // Reached only when the header and the blocks were written without an exception; a failure on
  // the way leaves the function before the commit.
  output.Commit();
}

}  // namespace velqua
