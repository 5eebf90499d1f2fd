#include "stage/stage.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "stage/simulated_scene.h"
#include "tests/unit/console/music_rig.h"
#include "tests/unit/show/show_rig.h"

namespace velqua {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

const std::string kPrompt = "\r\nHit any key to return to system\r\n";

bool Showed(const SimulatedDisplay& display, int row, int column, Cell cell) {
  for (const SimulatedDisplay::Frame& frame : display.frames) {
    if (CellOf(frame.cells, row, column) == cell) {
      return true;
    }
  }
  return false;
}

// The scene's picture is the show's file, its key ends the show at its
// time, and its time of day is the clock's at the start.
TEST(Stage, TheSceneGivesThePictureTheTimeOfDayAndTheKeys) {
  SimulatedMachine machine;
  const std::string picture = Picture().Set(3, 7, 'Q', 0x1E).File();
  SetScene(
      machine,
      {.picture = picture, .startTime = {21, 5, 30, 44}, .keys = {{2 * kSecond, PcKey{' ', 57}}}});
  const TimeOfDay start = machine.clock.LocalTime();
  EXPECT_EQ((std::array{start.hours, start.minutes, start.seconds, start.hundredths}),
            (std::array{21, 5, 30, 44}));
  Stage stage(machine.MakePlatform(), Unattended());
  EXPECT_EQ(stage.PlayShow(), 0);
  EXPECT_EQ(stage.errorCode(), 0);
  EXPECT_GE(machine.now, 2 * kSecond) << "the show ran until the key";
  EXPECT_LT(machine.now, 3 * kSecond);
  EXPECT_TRUE(Showed(machine.display, 3, 7, Cell{'Q', 0x1E}));
}

// A show nobody watches ends at its run-time error's report: no key is
// waited for (the simulated keyboard would refuse a wait with none to come).
TEST(Stage, AnUnattendedShowEndsAtItsReport) {
  SimulatedMachine machine;  // no picture: error 53 at the loader
  Stage stage(machine.MakePlatform(), Unattended());
  EXPECT_EQ(stage.PlayShow(), 53);
  EXPECT_EQ(stage.errorCode(), 53);
  EXPECT_NE(machine.streams.output.find("File not found"), std::string::npos);
  EXPECT_EQ(machine.streams.output.find(kPrompt), std::string::npos);
}

// By default the prompt waits where both streams are the console, and the
// hint the options carry comes between the report and the prompt.
TEST(Stage, AWatchedShowPromptsAfterItsReportAndHint) {
  SimulatedMachine machine;
  SetScene(machine, {.keys = {{5 * kSecond, PcKey{'a', 30}}}});
  machine.files.entries.clear();
  StageOptions options;
  options.console.afterReport = [&machine] {
    machine.streams.WriteError("hint after " + std::to_string(machine.streams.output.size()));
  };
  Stage stage(machine.MakePlatform(), options);
  EXPECT_EQ(stage.PlayShow(), 53);
  const std::size_t reportEnd = machine.streams.output.size() - kPrompt.size();
  EXPECT_EQ(machine.streams.output.substr(reportEnd), kPrompt);
  EXPECT_EQ(machine.streams.error, "hint after " + std::to_string(reportEnd));
  EXPECT_GE(machine.now, 5 * kSecond) << "the prompt waited for the key";
}

// Each part given takes the machine's own one's place, the rest stay.
TEST(Stage, PartsTakeThePlaceOfTheMachinesOwn) {
  SimulatedMachine machine;
  SetScene(machine,
           {.picture = Picture().Set(1, 1, 'M').File(), .keys = {{kSecond, PcKey{' ', 57}}}});
  SimulatedMachine other;
  SetScene(other, {.picture = Picture().Set(1, 1, 'O').File()});
  Stage stage(machine.MakePlatform(),
              Unattended({.display = &other.display, .files = &other.files}));
  EXPECT_EQ(stage.PlayShow(), 0);
  EXPECT_TRUE(Showed(other.display, 1, 1, Cell{'O', 0x07})) << "the other files, shown there";
  EXPECT_EQ(machine.display.presents, 0) << "the machine's own display is left alone";
  EXPECT_GE(machine.now, kSecond) << "the machine's own keys and clock";
}

// Another main procedure on the same frame; music queued when it ends is
// played out when the options ask for it, dropped otherwise. (Octave 2
// holds the A of 440 Hz.)
TEST(Stage, RunPlaysOutTheMusicOnlyWhenAsked) {
  for (const bool playOut : {false, true}) {
    SimulatedMachine machine;
    StageOptions options = Unattended();
    options.console.playOutMusic = playOut;
    Stage stage(machine.MakePlatform(), options);
    EXPECT_EQ(stage.Run([](Console& console) { console.player.PlayMusic("MBO4L4CDE"); }), 0);
    std::vector<std::uint16_t> notes;
    for (const Sounded& sounded : SoundedEntries(machine.tone)) {
      if (sounded.hz != 0) {
        notes.push_back(sounded.hz);
      }
    }
    EXPECT_EQ(notes, playOut ? (std::vector<std::uint16_t>{1047, 1175, 1319})
                             : std::vector<std::uint16_t>{})
        << playOut;
  }
}

// The web page plays many shows: each on a stage of its own.
TEST(Stage, AStagePlaysOnce) {
  SimulatedMachine machine;
  const std::string picture = Picture().File();
  SetScene(machine, {.picture = picture, .keys = {{0, PcKey{' ', 57}}}});
  Stage stage(machine.MakePlatform(), Unattended());
  EXPECT_EQ(stage.PlayShow(), 0);
  EXPECT_THROW(stage.PlayShow(), std::logic_error);
  EXPECT_THROW(stage.Run([](Console&) {}), std::logic_error);
}

}  // namespace
}  // namespace velqua
