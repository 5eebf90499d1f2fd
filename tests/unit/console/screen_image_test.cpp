/*
 * Checks LoadScreenImage, which reads a recorded block of display memory from a file and puts it
 * back at its recorded address. A file holds a marker byte, then segment, offset and length as
 * two-byte values with the low byte first, then the data. LoadRig loads a patterned picture and
 * then the file under test, so Changed can list the cells the second load touched. Errors end the
 * simulated program with their code as the exit code, and the rig notes how many files were open
 * at that moment.
 */
#include "console/screen_image.h"

#include <gtest/gtest.h>

#include "tests/unit/show/show_rig.h"

namespace velqua {
namespace {

constexpr ByteView kName = "P.SCR";

// Loads the file onto a screen that a first load has patterned, so that
// every byte the second load changes shows.
struct LoadRig {
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  // The files open as the program ends: after the loads, or as an error's
  // report is written, before anything has unwound.
  int openAtTermination = -1;
  Console console{platform, Options()};
  Picture before = Patterned();

  // The files are put in place before Load runs, and a test may still alter their entries in
  // between.
  explicit LoadRig(const std::string& file) {
    machine.files.entries[std::string(kName)].bytes = file;
    machine.files.entries["BASE.SCR"].bytes = before.File();
    machine.streams.outputIsConsole = false;  // an error ends without the prompt
  }
  int Load() {
    return console.lifetime.StartProgram([this] {
      console.image.LoadScreenImage("BASE.SCR");
      console.image.LoadScreenImage(kName);
      // Reached only when both loads succeed; after an error the afterReport hook records the
      // count instead.
      openAtTermination = machine.files.openFiles;
    });
  }
  ConsoleOptions Options() {
    ConsoleOptions options;
    options.afterReport = [this] { openAtTermination = machine.files.openFiles; };
    return options;
  }
  // The cells that differ from the screen as it was found.
  std::vector<int> Changed() const {
    // Compares whole cells, so a cell with just its character or just its attribute changed is
    // listed once. A byte equal to the pattern would go unnoticed.
    std::vector<int> changed;
    for (int i = 0; i < kScreenCells; ++i) {
      if (console.screen.Cells()[static_cast<std::size_t>(i)] !=
          before.cells[static_cast<std::size_t>(i)]) {
        changed.push_back(i);
      }
    }
    return changed;
  }
};

std::string Filled(std::size_t bytes, char value = 'z') {
  return std::string(bytes, value);
}

std::vector<int> Range(int first, int count) {
  std::vector<int> cells;
  for (int i = first; i < first + count; ++i) {
    cells.push_back(i);
  }
  return cells;
}

TEST(ScreenImage, LoadsFromTheRecordedAddress) {
  struct Case {
    const char* name;
    std::string file;
    int exitCode;
    std::vector<int> changedCells;
  };
  // Two bytes make a cell: offset 00A0h is 160, hence cell 80, the start of row 2, and offset 3998
  // is cell 1999. B900:0000 lies 4096 bytes above B8000h, past the 4000 of the text screen. A
  // short header changes nothing, while short data keeps what was read: 1000 bytes fill 500 cells
  // before error 54.
  const Case cases[] = {
      {"length 0", ScreenFile(0xB800, 0, 0, ""), 0, {}},
      {"whole screen", Picture().File(), 0, Range(0, 2000)},
      {"kind marker not FDh", ScreenFile(0xB800, 0, 4000, Picture().Data(), 0x00), 0,
       Range(0, 2000)},
      {"row 2 only", ScreenFile(0xB800, 0x00A0, 160, Filled(160)), 0, Range(80, 80)},
      {"last cell", ScreenFile(0xB800, 3998, 2, "zz"), 0, {1999}},
      {"empty file", "", 54, {}},
      {"six bytes", std::string("\xFD\x00\xB8\x00\x00\xA0", 6), 54, {}},
      {"1000 of 4000 data bytes", ScreenFile(0xB800, 0, 4000, Filled(1000)), 54, Range(0, 500)},
      {"beyond the text screen", ScreenFile(0xB900, 0, 100, Filled(100)), 0, {}},
      {"below the display memory", ScreenFile(0xB000, 0, 100, Filled(100)), 0, {}},
      {"past 1 MB", ScreenFile(0xFFFF, 0xFFF0, 200, Filled(200)), 0, {}},
  };
  for (const Case& c : cases) {
    LoadRig rig(c.file);
    EXPECT_EQ(rig.Load(), c.exitCode) << c.name;
    EXPECT_EQ(rig.Changed(), c.changedCells) << c.name;
    EXPECT_TRUE(rig.machine.display.shown == rig.console.screen.Cells()) << c.name << ": not shown";
    EXPECT_EQ(rig.openAtTermination, 0) << c.name << ": file left open";
  }
}

TEST(ScreenImage, SegmentAndOffsetNameOnePhysicalAddress) {
  const std::string data = Patterned().Data();
  LoadRig viaB800(ScreenFile(0xB800, 0, 4000, data));
  LoadRig viaB000(ScreenFile(0xB000, 0x8000, 4000, data));
  LoadRig viaBB00(ScreenFile(0xBB00, 0xD000, 4000, data));  // wraps nothing: BB00:D000 = C8000
  const std::string blank = Picture().File();
  // With a blank base the pattern can only come from the second load. The third rig keeps its
  // patterned base, since there nothing may change.
  viaB800.machine.files.entries["BASE.SCR"].bytes = blank;
  viaB000.machine.files.entries["BASE.SCR"].bytes = blank;
  viaB800.Load();
  // B000:8000 is B0000h + 8000h = B8000h, the same byte as B800:0000.
  viaB000.Load();
  viaBB00.Load();
  EXPECT_TRUE(viaB800.console.screen.Cells() == Patterned().cells);
  EXPECT_TRUE(viaB000.console.screen.Cells() == viaB800.console.screen.Cells());
  EXPECT_EQ(viaBB00.Changed(), std::vector<int>{});
}

TEST(ScreenImage, AnOddAddressStartsWithAnAttribute) {
  // Offset 1 is the attribute of the first cell, so 1Eh goes there and the star becomes the
  // character of the second cell. Both keep their other half.
  LoadRig rig(ScreenFile(0xB800, 0x0001, 2, "\x1E*"));
  rig.Load();
  EXPECT_EQ(CellOf(rig.console.screen.Cells(), 1, 1), (Cell{'A', 0x1E}));
  EXPECT_EQ(CellOf(rig.console.screen.Cells(), 1, 2), (Cell{'*', rig.before.At(1, 2).attribute}));
  EXPECT_EQ(rig.Changed(), (std::vector<int>{0, 1}));
}

TEST(ScreenImage, KeepsTheRestOfTheColourDisplayMemory) {
  // B8F9Fh is the last attribute of the screen; the record starts after it
  // and ends at BFFFFh, beyond which nothing is kept.
  LoadRig rig(ScreenFile(0xB800, 3999, 3, "abc"));
  rig.Load();
  EXPECT_EQ(CellOf(rig.console.screen.Cells(), 25, 80).attribute, 'a');
  EXPECT_EQ(rig.console.image.OffScreenByte(4000), 'b');
  EXPECT_EQ(rig.console.image.OffScreenByte(4001), 'c');

  // BFFF:000E is BFFF0h + Eh = BFFFEh, or 7FFEh counted from B8000h. Two bytes fit below the end
  // and the last two are dropped.
  LoadRig top(ScreenFile(0xBFFF, 0x000E, 4, "wxyz"));
  top.Load();
  EXPECT_EQ(top.console.image.OffScreenByte(0x7FFE), 'w');
  EXPECT_EQ(top.console.image.OffScreenByte(0x7FFF), 'x');
  EXPECT_EQ(top.Changed(), std::vector<int>{});
}

TEST(ScreenImage, NeverReadsPastTheRecordedLength) {
  // Reads beyond the data are refused: a loader that asked for one byte
  // more would fail with 72.
  const std::string data = Picture().Set(1, 1, 'Q').Data();
  LoadRig rig(ScreenFile(0xB800, 0, 4000, data) + Filled(3 << 20, 'j'));
  auto& entry = rig.machine.files.entries[std::string(kName)];
  // Seven header bytes and 4000 data bytes are the whole record, so byte 4007 is the first that
  // must not be asked for.
  entry.failAt = 4007;
  entry.readError = 72;
  EXPECT_EQ(rig.Load(), 0);
  EXPECT_EQ(CellOf(rig.console.screen.Cells(), 1, 1).character, 'Q');
}

TEST(ScreenImage, PassesTheFileSystemsCodesThrough) {
  for (int code : {53, 54, 57, 68, 70, 71, 72, 75, 76}) {
    LoadRig refusedOpen(Picture().File());
    refusedOpen.machine.files.entries[std::string(kName)].openError = code;
    EXPECT_EQ(refusedOpen.Load(), code) << "open refused with " << code;
    EXPECT_EQ(refusedOpen.Changed(), std::vector<int>{});

    LoadRig refusedRead(ScreenFile(0xB800, 0, 4000, Filled(4000)));
    auto& entry = refusedRead.machine.files.entries[std::string(kName)];
    // The header and 100 data bytes get through, so 50 cells are already changed when the error
    // comes.
    entry.failAt = 7 + 100;
    entry.readError = code;
    EXPECT_EQ(refusedRead.Load(), code) << "read refused with " << code;
    EXPECT_EQ(refusedRead.Changed(), Range(0, 50)) << code;
    EXPECT_EQ(refusedRead.openAtTermination, 0);
  }
  LoadRig missing(Picture().File());
  // This removes BASE.SCR as well, so the first of the two loads already fails.
  missing.machine.files.entries.clear();
  EXPECT_EQ(missing.Load(), 53);
  EXPECT_NE(missing.machine.streams.output.find("File not found in module VELQUA   at address "),
            std::string::npos)
      << missing.machine.streams.output;
}

TEST(ScreenImage, LeavesCursorColoursAndPendingScrollAlone) {
  LoadRig rig(Patterned().File());
  // A cursor on row 25 at the start leaves a scroll pending, which a load must neither carry out
  // nor cancel.
  rig.machine.display.startCursor = CellPosition{25, 7};
  bool checked = false;
  rig.console.lifetime.StartProgram([&] {
    const CellPosition cursor = rig.console.screen.Cursor();
    const std::uint8_t attribute = rig.console.screen.Attribute();
    ASSERT_TRUE(rig.console.screen.ScrollPending());
    rig.console.image.LoadScreenImage(kName);
    EXPECT_TRUE(rig.console.screen.ScrollPending());
    EXPECT_TRUE(rig.machine.display.shown == Patterned().cells);
    EXPECT_EQ(rig.console.screen.Cursor(), cursor);
    EXPECT_EQ(rig.console.screen.Attribute(), attribute);
    EXPECT_FALSE(rig.console.screen.OperationRan());
    checked = true;
  });
  // Guards against a body that never ran or left early, in which case the expectations inside
  // would have been skipped.
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace velqua
