#include "kit/music/music_recording.h"

#include "console/console.h"
#include "kit/picture/screen_image_file.h"
#include "platform/simulated/virtual_machine.h"
#include "show/show.h"

namespace velqua {

namespace {

// A console on the virtual machine whose ticks pass through a recorder.
struct RecordingMachine {
  VirtualMachine machine;
  EntryTap recorder{machine.tone};
  Platform platform{machine.display, machine.keyboard,    machine.streams, machine.clock,
                    machine.files,   machine.environment, recorder};
  Console console{platform};

  RecordingMachine() { recorder.Watch(console.queue); }

  void RunUntilIdle() {
    console.queue.StartOutput();
    while (console.queue.running()) {
      machine.AdvanceTo(TickStartNanoseconds(machine.tone.ticksRun + 1));
    }
  }

  MusicRecording Recording() const { return {recorder.Entries(), recorder.endTick(), {}, 0}; }
};

}  // namespace

MusicRecording RecordMusic(const std::vector<std::string>& strings) {
  RecordingMachine rig;
  rig.machine.streams.outputIsConsole = false;  // no key prompt after a refused string
  // Whatever is queued when the program ends is played out before the
  // queue is dropped.
  rig.console.lifetime.hooks.musicEnd = [&rig] {
    rig.RunUntilIdle();
    rig.console.queue.MusicShutdown();
  };
  std::size_t current = 0;
  rig.console.lifetime.StartProgram([&] {
    for (; current < strings.size(); current++) {
      rig.console.player.PlayMusic(strings[current]);
    }
  });
  MusicRecording recording = rig.Recording();
  recording.failure = rig.console.player.lastFailure();
  recording.failedString = current;
  return recording;
}

MusicRecording RecordTune() {
  RecordingMachine rig;
  rig.machine.files.entries[std::string(kPictureFileName)].bytes = MakeScreenImage(CellGrid{});
  Show show(rig.console);
  rig.console.lifetime.StartProgram([&show] { show.ShowLogo(); });
  return rig.Recording();
}

}  // namespace velqua
