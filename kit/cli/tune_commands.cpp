// The show's own tune: tune entries, render and play.
#include "kit/cli/kit_commands.h"
#include "kit/cli/music_output.h"
#include "kit/music/music_recording.h"
#include "kit/music/wav_output.h"

namespace velqua {

int RunTuneEntries(const CommandArguments&, KitStreams& io) {
  PrintEntries(RecordTune(), io);
  return 0;
}

int RunTuneRender(const CommandArguments& arguments, KitStreams&) {
  WriteWavOutput(arguments.options.at("-o"), RecordTune(), BinaryOutput(arguments));
  return 0;
}

int RunTunePlay(const CommandArguments&, KitStreams&) {
  return PlayMusic(RecordTune(), "tune play");
}

}  // namespace velqua
