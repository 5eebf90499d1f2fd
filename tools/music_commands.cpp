// The music commands: mml entries and render, tune entries and render.
#include <string>

#include "console/error_messages.h"
#include "tools/kit_commands.h"
#include "tools/kit_error.h"
#include "tools/music_recording.h"
#include "tools/wav_output.h"

namespace velqua {

namespace {

void PrintEntries(const MusicRecording& recording, KitStreams& io) {
  for (const RecordedEntry& entry : recording.entries) {
    // One line per entry, such as "Note 9 440": kind, length in ticks, frequency in Hz. A kind
    // other than Note prints as Gap.
    io.out << (entry.kind == EntryKind::Note ? "Note " : "Gap ") << entry.ticks << " "
           << entry.frequencyHz << "\n";
  }
}

// "Illegal function call (error 5) at character 7", and which string when
// there are several.
void ThrowRefusal(const MusicRecording& recording, std::size_t strings) {
  // failure must be set, since it is dereferenced here.
  const MusicFailure& failure = *recording.failure;
  std::string message = std::string(ErrorText(failure.code)) + " (error " +
                        std::to_string(failure.code) + ") at character " +
                        std::to_string(failure.position);
  if (strings > 1) {
    // failedString counts from 0 and the message from 1, so index 1 reads as string 2.
    message += " of string " + std::to_string(recording.failedString + 1);
  }
  throw KitFailure(message);
}

}  // namespace

int RunMmlEntries(const CommandArguments& arguments, KitStreams& io) {
  const MusicRecording recording = RecordMusic(arguments.operands);
  PrintEntries(recording, io);
  if (recording.failure) {
    // Entries recorded before the refusal are printed too; the flush puts them out ahead of
    // whatever reports the exception.
    io.out.flush();
    ThrowRefusal(recording, arguments.operands.size());
  }
  return 0;
}

int RunTuneEntries(const CommandArguments&, KitStreams& io) {
  PrintEntries(RecordTune(), io);
  return 0;
}

int RunMmlRender(const CommandArguments& arguments, KitStreams&) {
  const MusicRecording recording = RecordMusic(arguments.operands);
  // Unlike the entries command, this one refuses before any output, so no WAV file is made from
  // part of the music.
  if (recording.failure) {
    ThrowRefusal(recording, arguments.operands.size());
  }
  WriteWavOutput(arguments.options.at("-o"), recording, BinaryOutput(arguments));
  return 0;
}

int RunTuneRender(const CommandArguments& arguments, KitStreams&) {
  WriteWavOutput(arguments.options.at("-o"), RecordTune(), BinaryOutput(arguments));
  return 0;
}

}  // namespace velqua
