// The music commands: mml entries, render and play, tune entries and render.
#include <string>
#include <vector>

#include "console/error_messages.h"
#include "kit/cli/kit_commands.h"
#include "kit/kit_error.h"
#include "kit/music/device_playback.h"
#include "kit/music/music_recording.h"
#include "kit/music/refusal_explanation.h"
#include "kit/music/wav_output.h"

namespace velqua {

namespace {

// Each line has three fields, for a gap as well as a note, so that the list can be split on
// blanks.
void PrintEntries(const MusicRecording& recording, KitStreams& io) {
  for (const RecordedEntry& entry : recording.entries) {
    io.out << (entry.kind == EntryKind::Note ? "Note " : "Gap ") << entry.ticks << " "
           << entry.frequencyHz << "\n";
  }
}

// "L65: length above 64 (Illegal function call, error 5, at character 7)",
// and which string when there are several.
void ThrowRefusal(const MusicRecording& recording, const std::vector<std::string>& strings) {
  // Only to be called once recording.failure has been found set; there is no check here.
  const MusicFailure& failure = *recording.failure;
  std::string where = std::string(ErrorText(failure.code)) + ", error " +
                      std::to_string(failure.code) + ", at character " +
                      std::to_string(failure.position);
  // failedString counts from 0 and the message from 1: a refusal in the second of two strings
  // reads "of string 2".
  if (strings.size() > 1) {
    where += " of string " + std::to_string(recording.failedString + 1);
  }
  // The index is tested before it is used, so a failedString past the operands leaves the reason
  // empty, and the message is then the position alone.
  const std::string why = recording.failedString < strings.size()
                              ? ExplainRefusal(strings[recording.failedString], failure)
                              : "";
  throw KitFailure(why.empty() ? where : why + " (" + where + ")");
}

// The exit status of a play command.
int Play(const MusicRecording& recording, const char* command) {
  // The way the playing ended decides the outcome: no device is a failure, a signal gives 128 plus
  // its number (SIGINT, 2, gives 130), and the rest is 0.
  const PlaybackEnd end = PlayOnSoundDevice(recording);
  if (end.way == PlaybackEnd::Way::NoDevice) {
    throw KitFailure(std::string(command) +
                     ": no sound device could be opened (through SDL2's audio; "
                     "SDL_AUDIODRIVER picks its driver)");
  }
  // Stopped from outside: the status a shell gives a program the signal ended.
  return end.way == PlaybackEnd::Way::Interrupted ? 128 + end.signal : 0;
}

}  // namespace

int RunMmlEntries(const CommandArguments& arguments, KitStreams& io) {
  const MusicRecording recording = RecordMusic(arguments.operands);
  // The entries recorded before a refusal are listed first, so the reader sees how far the music
  // got.
  PrintEntries(recording, io);
  if (recording.failure) {
    // Flushed before the throw, so that the entries come out ahead of the error message.
    io.out.flush();
    ThrowRefusal(recording, arguments.operands);
  }
  return 0;
}

int RunMmlPlay(const CommandArguments& arguments, KitStreams&) {
  const MusicRecording recording = RecordMusic(arguments.operands);
  // Checked before the sound device is opened: a refused string plays nothing, not even the part
  // before it.
  if (recording.failure) {
    ThrowRefusal(recording, arguments.operands);
  }
  return Play(recording, "mml play");
}

int RunTunePlay(const CommandArguments&, KitStreams&) { return Play(RecordTune(), "tune play"); }

int RunTuneEntries(const CommandArguments&, KitStreams& io) {
  PrintEntries(RecordTune(), io);
  return 0;
}

int RunMmlRender(const CommandArguments& arguments, KitStreams&) {
  const MusicRecording recording = RecordMusic(arguments.operands);
  if (recording.failure) {
    // Thrown before the output is opened, so a refusal leaves the file named by -o as it was.
    ThrowRefusal(recording, arguments.operands);
  }
  // at() throws std::out_of_range when -o is absent, so the option has to be present by the time
  // this runs.
  WriteWavOutput(arguments.options.at("-o"), recording, BinaryOutput(arguments));
  return 0;
}

int RunTuneRender(const CommandArguments& arguments, KitStreams&) {
  WriteWavOutput(arguments.options.at("-o"), RecordTune(), BinaryOutput(arguments));
  return 0;
}

}  // namespace velqua
