// Recorded music rendered through the show's own tone renderer: the ticks
// replayed on its sample clock, each entry from its exact sample on, the
// band-limited square wave it sounds.
#pragma once

#include <vector>

#include "tools/music_recording.h"

namespace velqua {

// 48 kHz mono samples in full-scale units: one tick of silence, the
// entries from their exact samples on, up to where the sound stopped and
// its last edge has settled. Nothing for a recording without entries.
std::vector<float> RenderRecording(const MusicRecording& recording);

}  // namespace velqua
