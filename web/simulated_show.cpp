/*
 * Plays the whole show on a simulated machine first, then formats what the machine recorded: the
 * frames, then the tone changes, then the ending. The lines are thus grouped by kind, not merged
 * by time.
 */
#include "web/simulated_show.h"

#include <cstdio>

#include "platform/simulated/simulated_machine.h"
#include "stage/simulated_scene.h"
#include "stage/stage.h"

namespace velqua {

namespace {

// FNV-1a over the characters and attributes: a frame's line stays short.
std::uint32_t CellsHash(const CellGrid& cells) {
  std::uint32_t hash = 2166136261u;
  for (const Cell& cell : cells) {
    for (const std::uint8_t byte : {cell.character, cell.attribute}) {
      // The character is mixed in before the attribute, and the product wraps at 32 bits.
      hash = (hash ^ byte) * 16777619u;
    }
  }
  return hash;
}

std::string Line(const char* format, auto... values) {
  // Longer text would be cut and lose its newline; the longest screen line takes 75 characters.
  char text[96];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

std::string SimulatedShowText(ByteView pictureFile, TimeOfDay startTime,
                              std::optional<std::int64_t> keyAtNanoseconds) {
  // Declared before the stage, so it outlives it and still holds the records read below.
  SimulatedMachine machine;
  SimulatedScene scene{.picture = pictureFile, .startTime = startTime};
  if (keyAtNanoseconds) {
    scene.keys.push_back({*keyAtNanoseconds, PcKey{' ', 57}});
  }
  SetScene(machine, scene);
  Stage stage(machine.MakePlatform(), Unattended());  // an error report waits for no key
  const int status = stage.PlayShow();

  std::string text;
  for (const SimulatedDisplay::Frame& frame : machine.display.frames) {
    // A frame recorded without a cursor prints the default one.
    const DisplayCursor cursor = frame.cursor.value_or(DisplayCursor{});
    text += Line("screen %lld %08x cursor %d,%d %s\n",
                 static_cast<long long>(frame.timeNanoseconds), CellsHash(frame.cells),
                 cursor.position.row, cursor.position.column, cursor.visible ? "shown" : "hidden");
  }
  for (const SimulatedToneOutput::Change& change : machine.tone.changes) {
    text += Line("tone %lld %s %u\n", static_cast<long long>(change.tick),
                 change.state.running ? "on" : "off", unsigned{change.state.frequencyHz});
  }
  text += Line("end %lld status %d\n", static_cast<long long>(machine.now), status);
  // Only the output's length is written, not its text.
  text += "output " + std::to_string(machine.streams.output.size()) + "\n";
  return text;
}

}  // namespace velqua
