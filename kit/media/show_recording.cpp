#include "kit/media/show_recording.h"

#include "console/console.h"
#include "platform/terminal/terminal_renderer.h"
#include "show/show.h"
#include "kit/music/entry_tap.h"

namespace velqua {

namespace {

// The virtual display, and beside it the terminal display's renderer, whose
// every write is kept with the simulated time it was made at.
class TerminalRecordingDisplay final : public Display {
 public:
  TerminalRecordingDisplay(VirtualMachine& machine, std::vector<TerminalWrite>& writes)
      : machine_(machine), writes_(writes) {}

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
    if (!bytes.empty()) {
      writes_.push_back({machine_.now, std::move(bytes)});
    }
  }

  VirtualMachine& machine_;
  std::vector<TerminalWrite>& writes_;
  TerminalRenderer renderer_{RendererOptions{ColourMode::TrueColour, true}};
};

// Notes the tick of the time base at which the tone output opened, so that
// the recorder's ticks (counted from the opening) can be put on the clock.
class OpenTickTone final : public ToneOutput {
 public:
  explicit OpenTickTone(VirtualMachine& machine) : machine_(machine) {}
  void Open(TickClient& client) override {
    openedTick = LastTickStartedBy(machine_.now);
    machine_.tone.Open(client);
  }
  void Wake() override { machine_.tone.Wake(); }
  void Close() override { machine_.tone.Close(); }
  void AwaitTick() override { machine_.tone.AwaitTick(); }

  std::int64_t openedTick = 0;

 private:
  VirtualMachine& machine_;
};

}  // namespace

ShowRecording RecordShow(ByteView pictureFile, TimeOfDay startTime) {
  ShowRecording recording;
  VirtualMachine machine;
  machine.files.entries[std::string(kPictureFileName)].bytes = ByteString(pictureFile);
  machine.clock.SetTimeOfDay(startTime);
  machine.streams.outputIsConsole = false;  // an error report waits for no key
  TerminalRecordingDisplay display(machine, recording.terminal);
  OpenTickTone opening(machine);
  EntryTap recorder(opening);
  Platform platform{display,       machine.keyboard,    machine.streams, machine.clock,
                    machine.files, machine.environment, recorder};
  Console console(platform);
  recorder.Watch(console.queue);
  Show show(console);
  console.lifetime.StartProgram([&show] { show.ShowLogo(); });
  recording.frames = machine.display.frames;
  recording.music = {recorder.Entries(), recorder.endTick(), {}, 0};
  recording.toneOpenedTick = opening.openedTick;
  recording.endNanoseconds = machine.now;
  recording.errorCode = console.lifetime.pendingError.value_or(0);
  return recording;
}

}  // namespace velqua
