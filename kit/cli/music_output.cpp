/*
 * Turns a finished recording into lines of text or into sound. Playing runs the recording on the
 * device first and then sorts the way it ended: a missing library or device becomes a KitFailure
 * with advice, a signal from outside becomes an exit status, and any other ending counts as
 * success.
 */
#include "kit/cli/music_output.h"

#include <string>

#include "kit/kit_error.h"
#include "kit/music/device_playback.h"

namespace velqua {

void PrintEntries(const MusicRecording& recording, KitStreams& io) {
  for (const RecordedEntry& entry : recording.entries) {
    io.out << (entry.kind == EntryKind::Note ? "Note " : "Gap ") << entry.ticks << " "
           << entry.frequencyHz << "\n";
  }
}

std::string NoSoundText(const char* command, PlaybackEnd::Way way) {
  if (way == PlaybackEnd::Way::NoLibrary) {
    return std::string(command) + ": no sound: SDL2 is not installed (" +
           SdlToneOutput::kLibraryName + " could not be loaded); install it: apt-get install " +
           kSdlPackage;
  }
  return std::string(command) +
         ": no sound device could be opened (through SDL2's audio; "
         "SDL_AUDIODRIVER picks its driver)";
}

int PlayMusic(const MusicRecording& recording, const char* command) {
  const PlaybackEnd end = PlayOnSoundDevice(recording);
  // These two endings throw, so they never reach the status below, where SIGINT, signal 2, gives
  // 130.
  if (end.way == PlaybackEnd::Way::NoDevice || end.way == PlaybackEnd::Way::NoLibrary) {
    throw KitFailure(NoSoundText(command, end.way));
  }
  // Stopped from outside: the status a shell gives a program the signal ended.
  return end.way == PlaybackEnd::Way::Interrupted ? 128 + end.signal : 0;
}

}  // namespace velqua
