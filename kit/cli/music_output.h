// What the mml and tune commands share: the list of entries as text and
// the playing on the sound device with the status it ends with.
#pragma once

#include <string>

#include "kit/cli/kit_command_line.h"
#include "kit/music/device_playback.h"
#include "kit/music/music_recording.h"

namespace velqua {

// One line an entry: "Note TICKS HZ" or "Gap TICKS 0".
void PrintEntries(const MusicRecording& recording, KitStreams& io);

// Debian's package of the SDL2 library the sound is played through.
inline constexpr const char* kSdlPackage = "libsdl2-2.0-0";

// Why nothing could be played: SDL2 missing (with the package to install)
// or no device it could open.
std::string NoSoundText(const char* command, PlaybackEnd::Way way);

// Plays the music through to its end and gives the command's exit status:
// 0, or 128 + the signal that stopped it from outside. Throws KitFailure
// when no sound device can be opened.
int PlayMusic(const MusicRecording& recording, const char* command);

}  // namespace velqua
