// Recorded music played on the sound device through the show's own tone
// output (SDL2's audio, loaded when needed): the same renderer and the same
// sample-exact ticks as the show's tune. Ctrl+C (or SIGTERM, SIGHUP,
// SIGQUIT) stops it at once, with the device closed before the program ends.
#pragma once

#include "kit/music/music_recording.h"
#include "platform/sdl/sdl_tone_output.h"

namespace velqua {

struct PlaybackEnd {
  // NoLibrary: SDL2 itself is not installed; NoDevice: it is, and opened
  // no device.
  enum class Way { Played, Interrupted, NoDevice, NoLibrary } way = Way::Played;
  int signal = 0;  // with Interrupted: the signal that stopped it
};

PlaybackEnd PlayOnSoundDevice(const MusicRecording& recording,
                              const char* libraryName = SdlToneOutput::kLibraryName);

}  // namespace velqua
