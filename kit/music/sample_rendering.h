// Recorded music rendered through the show's own tone renderer: the ticks
// replayed on its sample clock, each entry from its exact sample on, the
// band-limited square wave it sounds.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kit/music/music_recording.h"

namespace velqua {

// 48 kHz mono samples in full-scale units: one tick of silence, the
// entries from their exact samples on, up to where the sound stopped and
// its last edge has settled. Nothing for a recording without entries.
std::vector<float> RenderRecording(const MusicRecording& recording);

// The same samples at the end of `samples`, made in place.
void AppendRendering(const MusicRecording& recording, std::vector<float>& samples);

// How many samples RenderRecording makes of the recording.
std::int64_t RenderedSamples(const MusicRecording& recording);

// The same samples in blocks of at most kRenderBlockSamples, each passed to
// the sink as it is made, so that memory stays flat whatever the length.
inline constexpr std::size_t kRenderBlockSamples = 48000;
void RenderRecording(const MusicRecording& recording,
                     const std::function<void(std::span<const float>)>& sink);

}  // namespace velqua
