#include "kit/music/music_recording.h"

#include "kit/picture/screen_image_file.h"
#include "platform/simulated/simulated_machine.h"
#include "stage/simulated_scene.h"
#include "stage/stage.h"

namespace velqua {

namespace {

// The simulated machine whose ticks pass through a recorder, and the stage
// over it.
struct RecordingMachine {
  explicit RecordingMachine(StageOptions options) : stage(machine.MakePlatform(), Tapped(options)) {
    recorder.Watch(stage.queue());
  }

  MusicRecording Recording() const { return {recorder.Entries(), recorder.endTick(), {}, 0}; }

  SimulatedMachine machine;
  EntryTap recorder{machine.tone};
  Stage stage;

 private:
  StageOptions Tapped(StageOptions options) {
    options.parts.tone = &recorder;
    return options;
  }
};

}  // namespace

MusicRecording RecordMusic(const std::vector<std::string>& strings) {
  // No key prompt after a refused string; whatever is queued when the
  // program ends is played out before the queue is dropped.
  StageOptions options = Unattended();
  options.console.playOutMusic = true;
  RecordingMachine rig(options);
  std::size_t current = 0;
  rig.stage.Run([&](Console& console) {
    for (; current < strings.size(); current++) {
      console.player.PlayMusic(strings[current]);
    }
  });
  MusicRecording recording = rig.Recording();
  recording.failure = rig.stage.player().lastFailure();
  recording.failedString = current;
  return recording;
}

MusicRecording RecordTune() {
  RecordingMachine rig(StageOptions{});
  const ByteString blank = MakeScreenImage(CellGrid{});
  SetScene(rig.machine, {.picture = blank});
  rig.stage.PlayShow();
  return rig.Recording();
}

}  // namespace velqua
