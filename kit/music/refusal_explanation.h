// Why the music player refused a string, in the author's terms: the command
// as written and what is wrong with it ("T31: tempo below 32"), found again
// from the string and the place where the player stopped reading.
#pragma once

#include <string>

#include "console/byte_string.h"
#include "console/music_player.h"

namespace velqua {

// "L65: length above 64", or "" when the place names no command of the
// string itself (inside a substring).
std::string ExplainRefusal(ByteView text, const MusicFailure& failure);

}  // namespace velqua
