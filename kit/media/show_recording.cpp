#include "kit/media/show_recording.h"

#include "kit/music/entry_tap.h"
#include "platform/terminal/terminal_renderer.h"
#include "stage/simulated_scene.h"
#include "stage/stage.h"

namespace velqua {

namespace {

// The virtual display, and beside it the terminal display's renderer, whose
// every write is kept with the simulated time it was made at. Once the key
// prompt waits nothing more is kept: nobody answers it, and the terminal
// goes on showing the prompt.
class TerminalRecordingDisplay final : public Display {
 public:
  TerminalRecordingDisplay(SimulatedMachine& machine, std::vector<TerminalWrite>& writes)
      : machine_(machine), writes_(writes) {}

  // Standard output on the terminal, as another writer than the display.
  void WriteOutput(std::string_view bytes) {
    Keep(renderer_.HandOver());
    Keep(std::string(bytes));
  }
  void StopKeeping() { keeping_ = false; }

  std::optional<CellPosition> CursorAtStart() override {
    const auto home = machine_.display.CursorAtStart();
    renderer_.SetHome(home);
    return home;
  }
  void Present(const CellGrid& cells, const std::optional<DisplayCursor>& cursor) override {
    machine_.display.Present(cells, cursor);
    Keep(renderer_.Present(cells, cursor));
  }
  void MarkWritten(int firstCell, int cellCount) override {
    machine_.display.MarkWritten(firstCell, cellCount);
    renderer_.MarkWritten(firstCell, cellCount);
  }
  void ClearWhole(std::uint8_t attribute) override {
    machine_.display.ClearWhole(attribute);
    Keep(renderer_.ClearWhole(attribute));
  }
  void GiveBackCursor(CellPosition position) override {
    machine_.display.GiveBackCursor(position);
    Keep(renderer_.GiveBackCursor(position));
  }

 private:
  void Keep(std::string bytes) {
    if (keeping_ && !bytes.empty()) {
      writes_.push_back({machine_.now, std::move(bytes)});
    }
  }

  SimulatedMachine& machine_;
  std::vector<TerminalWrite>& writes_;
  TerminalRenderer renderer_{RendererOptions{ColourMode::TrueColour, true}};
  bool keeping_ = true;
};

// Standard input and output are the terminal's, as for a show started at a
// prompt: a run-time error's report and key prompt go to the terminal.
class TerminalRecordingStreams final : public StandardStreams {
 public:
  TerminalRecordingStreams(SimulatedStreams& streams, TerminalRecordingDisplay& display)
      : streams_(streams), display_(display) {}
  bool InputIsConsole() override { return true; }
  bool OutputIsConsole() override { return true; }
  InputLook ReadInputByte() override { return streams_.ReadInputByte(); }
  void WriteOutput(std::string_view bytes) override {
    streams_.WriteOutput(bytes);
    display_.WriteOutput(bytes);
  }
  void WriteError(std::string_view text) override { streams_.WriteError(text); }
  void SuspendBreak() override { streams_.SuspendBreak(); }
  void RestoreBreak() override { streams_.RestoreBreak(); }

 private:
  SimulatedStreams& streams_;
  TerminalRecordingDisplay& display_;
};

// Nobody presses a key: the show never sees one, and the key prompt after
// a run-time error is where the recording stops. The program is then let
// end as a key would, so that its display gives the cursor back.
class NobodyAtTheKeyboard final : public Keyboard {
 public:
  NobodyAtTheKeyboard(SimulatedMachine& machine, TerminalRecordingDisplay& display)
      : machine_(machine), display_(display) {}
  std::optional<PcKey> TakeKey() override { return machine_.keyboard.TakeKey(); }
  PcKey WaitKey() override {
    display_.StopKeeping();
    promptNanoseconds = machine_.now;
    return PcKey{'\r', 0x1C};
  }

  std::optional<std::int64_t> promptNanoseconds;

 private:
  SimulatedMachine& machine_;
  TerminalRecordingDisplay& display_;
};

// Notes the tick of the time base at which the tone output opened, so that
// the recorder's ticks (counted from the opening) can be put on the clock.
class OpenTickTone final : public ToneOutput {
 public:
  explicit OpenTickTone(SimulatedMachine& machine) : machine_(machine) {}
  void Open(TickClient& client) override {
    openedTick = LastTickStartedBy(machine_.now);
    machine_.tone.Open(client);
  }
  void Wake() override { machine_.tone.Wake(); }
  void Close() override { machine_.tone.Close(); }
  void AwaitTick() override { machine_.tone.AwaitTick(); }

  std::int64_t openedTick = 0;

 private:
  SimulatedMachine& machine_;
};

}  // namespace

ShowRecording RecordShow(ByteView pictureFile, TimeOfDay startTime) {
  ShowRecording recording;
  SimulatedMachine machine;
  SetScene(machine, {.picture = pictureFile, .startTime = startTime});
  TerminalRecordingDisplay display(machine, recording.terminal);
  TerminalRecordingStreams streams(machine.streams, display);
  NobodyAtTheKeyboard keyboard(machine, display);
  OpenTickTone opening(machine);
  EntryTap recorder(opening);
  Stage stage(
      machine.MakePlatform(),
      {.parts = {
           .display = &display, .keyboard = &keyboard, .streams = &streams, .tone = &recorder}});
  recorder.Watch(stage.queue());
  stage.PlayShow();
  recording.frames = machine.display.frames;
  // The end as the display leaves it: the cursor given back and shown.
  if (machine.display.givenBack) {
    recording.frames.push_back(
        {machine.now, machine.display.shown, DisplayCursor{*machine.display.givenBack, true}});
  }
  recording.music = {recorder.Entries(), recorder.endTick(), {}, 0};
  recording.toneOpenedTick = opening.openedTick;
  recording.endNanoseconds = machine.now;
  recording.errorCode = stage.errorCode();
  recording.promptNanoseconds = keyboard.promptNanoseconds;
  return recording;
}

}  // namespace velqua
