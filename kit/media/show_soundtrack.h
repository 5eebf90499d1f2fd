// The sound of a recorded show on the show's clock: silence from time 0 to
// where the tone output's first rendered sample falls, then the tune as
// `tune render` renders a recording (48 kHz mono, full-scale floats).
#pragma once

#include <vector>

#include "kit/media/show_recording.h"

namespace velqua {

std::vector<float> ShowSoundtrack(const ShowRecording& recording);

// The sample of the show's clock at which the rendered tune begins.
std::int64_t SoundtrackLeadSamples(const ShowRecording& recording);

}  // namespace velqua
