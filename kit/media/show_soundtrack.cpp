#include "kit/media/show_soundtrack.h"

#include "kit/music/sample_rendering.h"
#include "platform/audio/tone_renderer.h"

namespace velqua {

std::int64_t SoundtrackLeadSamples(const ShowRecording& recording) {
  if (recording.music.entries.empty()) {
    return 0;
  }
  // The render begins one tick before the first entry, on the time base's
  // grid, whose tick T starts at sample TickStartSample(T) of the clock.
  return TickStartSample(recording.toneOpenedTick + recording.music.entries.front().startTick - 1);
}

std::vector<float> ShowSoundtrack(const ShowRecording& recording) {
  std::vector<float> samples(static_cast<std::size_t>(SoundtrackLeadSamples(recording)), 0.0f);
  // Rendered straight after the lead: no second copy of the whole tune.
  AppendRendering(recording.music, samples);
  return samples;
}

}  // namespace velqua
