// Recorded music rendered into a WAV file (48000 Hz mono 16-bit PCM) as it
// is made, block by block, so that any length takes the same little memory.
#pragma once

#include <string>

#include "kit/files/output_file.h"
#include "kit/music/music_recording.h"

namespace velqua {

// Throws KitFailure for music too long for a WAV file (before anything is
// written) and for a failure of the output.
void WriteWavOutput(const std::string& name, const MusicRecording& recording,
                    const OutputRequest& request);

}  // namespace velqua
