// What the mml and tune commands share: the list of entries as text and
// the playing on the sound device with the status it ends with.
#pragma once

#include "kit/cli/kit_command_line.h"
#include "kit/music/music_recording.h"

namespace velqua {

// One line an entry: "Note TICKS HZ" or "Gap TICKS 0".
void PrintEntries(const MusicRecording& recording, KitStreams& io);

// Plays the music through to its end and gives the command's exit status:
// 0, or 128 + the signal that stopped it from outside. Throws KitFailure
// when no sound device can be opened.
int PlayMusic(const MusicRecording& recording, const char* command);

}  // namespace velqua
