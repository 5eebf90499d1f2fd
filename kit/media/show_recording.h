// A whole show run on a machine of our own in simulated time, nobody
// pressing a key: what its display showed and when (ending with the cursor
// given back), the bytes its terminal display and its standard output would
// have written to the terminal (up to a key prompt, which nobody answers),
// and the tune as it sounded. The same
// picture and time of day give the same recording every time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/byte_string.h"
#include "kit/music/music_recording.h"
#include "platform/clock.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {

struct TerminalWrite {
  std::int64_t timeNanoseconds;
  std::string bytes;  // one write() of the terminal display
};

struct ShowRecording {
  std::vector<SimulatedDisplay::Frame> frames;    // every change of the display
  std::vector<TerminalWrite> terminal;            // 80 x 25, UTF-8, the exact VGA palette
  MusicRecording music;                           // ticks counted from the tone's opening
  std::int64_t toneOpenedTick = 0;                // the time base's tick when it opened
  std::int64_t endNanoseconds = 0;                // when the program ended
  int errorCode = 0;                              // the run-time error it ended with, or 0
  std::optional<std::int64_t> promptNanoseconds;  // when the key prompt began to wait
};

// The picture file is given to the show as its VELQUA.SCR.
ShowRecording RecordShow(ByteView pictureFile, TimeOfDay startTime);

}  // namespace velqua
