// The note-queue entries of music as the show's own player and queue make
// and sound them, on a machine of our own with simulated time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/music_player.h"
#include "kit/music/entry_tap.h"

namespace velqua {

struct MusicRecording {
  std::vector<RecordedEntry> entries;   // in the order they sounded
  std::int64_t endTick = 0;             // where the sound stopped
  std::optional<MusicFailure> failure;  // the string the player refused
  std::size_t failedString = 0;         // 0-based index of that string
};

// The strings played one after the other, from the player's defaults, with
// the settings carried over; everything queued is played out, also the
// entries queued before a refused command.
MusicRecording RecordMusic(const std::vector<std::string>& strings);

// The whole show with nobody pressing a key, on a picture without figures
// so that no animation holds up the music handler: its tune up to where the
// eleventh music event ends the show.
MusicRecording RecordTune();

}  // namespace velqua
