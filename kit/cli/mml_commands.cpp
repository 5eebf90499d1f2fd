// Music strings as the show's player reads them: mml entries, render and
// play.
#include <string>
#include <vector>

#include "console/error_messages.h"
#include "kit/cli/kit_commands.h"
#include "kit/cli/music_output.h"
#include "kit/kit_error.h"
#include "kit/music/music_recording.h"
#include "kit/music/refusal_explanation.h"
#include "kit/music/wav_output.h"

namespace velqua {

namespace {

// "L65: length above 64 (Illegal function call, error 5, at character 7)",
// and which string when there are several.
void ThrowRefusal(const MusicRecording& recording, const std::vector<std::string>& strings) {
  const MusicFailure& failure = *recording.failure;
  std::string where = std::string(ErrorText(failure.code)) + ", error " +
                      std::to_string(failure.code) + ", at character " +
                      std::to_string(failure.position);
  if (strings.size() > 1) {
    where += " of string " + std::to_string(recording.failedString + 1);
  }
  const std::string why = recording.failedString < strings.size()
                              ? ExplainRefusal(strings[recording.failedString], failure)
                              : "";
  throw KitFailure(why.empty() ? where : why + " (" + where + ")");
}

// The music of the operands, or the refusal of the first string the
// player refuses.
MusicRecording RecordOperands(const CommandArguments& arguments) {
  MusicRecording recording = RecordMusic(arguments.operands);
  if (recording.failure) {
    ThrowRefusal(recording, arguments.operands);
  }
  return recording;
}

}  // namespace

int RunMmlEntries(const CommandArguments& arguments, KitStreams& io) {
  const MusicRecording recording = RecordMusic(arguments.operands);
  PrintEntries(recording, io);
  if (recording.failure) {
    io.out.flush();
    ThrowRefusal(recording, arguments.operands);
  }
  return 0;
}

int RunMmlRender(const CommandArguments& arguments, KitStreams&) {
  WriteWavOutput(arguments.options.at("-o"), RecordOperands(arguments), BinaryOutput(arguments));
  return 0;
}

int RunMmlPlay(const CommandArguments& arguments, KitStreams&) {
  return PlayMusic(RecordOperands(arguments), "mml play");
}

}  // namespace velqua
