/*
 * Checks the kit's screen image files from both ends. One test builds a file from a grid of cells
 * and reads back its bytes and header. The other feeds hand-made files, many of them cut short or
 * aimed off the screen, to the kit's LoadPicture and to the console's own loader on a simulated
 * machine, and takes the console's result as the right answer, so no expected cells are written
 * out here.
 */
#include "kit/picture/screen_image_file.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {
namespace {

TEST(ScreenImageFile, MadeForTheWholeTextScreen) {
  CellGrid cells{};
  cells[0] = Cell{'V', 0x1E};
  cells[kScreenCells - 1] = Cell{'!', 0x8F};
  const ByteString file = MakeScreenImage(cells);
  // 7 header bytes and 4000 of cells, two per cell, so the last cell starts at 7 + 3998 = 4005.
  ASSERT_EQ(file.size(), 4007u);
  // The length 9 is passed because the header holds zero bytes, at which a plain literal would
  // end.
  EXPECT_EQ(file.substr(0, 9), ByteString("\xFD\x00\xB8\x00\x00\xA0\x0F"
                                          "V\x1E",
                                          9));
  EXPECT_EQ(file.substr(4005), "!\x8F");
  const auto header = ReadScreenImageHeader(file);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->AddressOf(0), kTextScreenAddress);
  EXPECT_EQ(header->length, 4000);
}

}  // namespace
}  // namespace velqua

namespace velqua {
namespace {

// The show's own loader, run on a blank screen of a machine of the tests'
// own: what the kit's loading must leave, cell for cell and error for error.
LoadedPicture AsTheShowLoadsIt(ByteView file) {
  // A new machine for each call, so no cells or error carry over from the row before.
  SimulatedMachine machine;
  machine.streams.inputIsConsole = false;  // no key prompt after an error report
  machine.files.entries["PICTURE.SCR"].bytes = ByteString(file);
  Platform platform = machine.MakePlatform();
  Console console(platform);
  console.lifetime.StartProgram([&console] { console.image.LoadScreenImage("PICTURE.SCR"); });
  LoadedPicture picture;
  picture.cells = console.screen.Cells();
  // No pending error counts as 0, to compare with the kit's errorCode.
  picture.errorCode = console.lifetime.pendingError().value_or(0);
  return picture;
}

ByteString Header(std::uint8_t marker, std::uint16_t segment, std::uint16_t offset,
                  std::uint16_t length) {
  // Words go low byte first: a length of 4000, 0x0FA0, becomes A0 0F.
  return {static_cast<char>(marker),       static_cast<char>(segment & 0xFF),
          static_cast<char>(segment >> 8), static_cast<char>(offset & 0xFF),
          static_cast<char>(offset >> 8),  static_cast<char>(length & 0xFF),
          static_cast<char>(length >> 8)};
}

// The pattern repeats only after 251 bytes, so data landing a byte or a row of 160 off differs
// from what is expected.
ByteString Pairs(std::size_t bytes) {
  ByteString data;
  for (std::size_t i = 0; i < bytes; i++) {
    data += static_cast<char>(i * 7 % 251);
  }
  return data;
}

// An address is segment x 16 + offset: B000:8000 is B800:0000 again, and B7FF:0008 lies 8 bytes
// before it, so 56 of that row's 64 bytes reach the screen. Offset 0x0F90 is 3984, which leaves
// room for 16.
TEST(ScreenImageFile, LoadedWhereTheShowsLoaderPutsIt) {
  const struct {
    const char* name;
    ByteString file;
  } rows[] = {
      {"empty", ""},
      {"a header cut short", "\xFD\x00\xB8"},
      {"a header and nothing to load", Header(0xFD, 0xB800, 0, 0)},
      {"the whole screen", Header(0xFD, 0xB800, 0, 4000) + Pairs(4000)},
      {"data cut short", Header(0xFD, 0xB800, 0, 4000) + Pairs(1001)},
      {"another marker, row 2", Header(0x00, 0xB800, 0xA0, 160) + Pairs(160)},
      {"an odd offset", Header(0xFD, 0xB800, 1, 3) + Pairs(3)},
      {"the same place by another segment", Header(0xFD, 0xB000, 0x8000, 8) + Pairs(8)},
      {"across the screen's start", Header(0xFD, 0xB7FF, 0x0008, 64) + Pairs(64)},
      {"off the screen's end", Header(0xFD, 0xB800, 0x0F90, 64) + Pairs(64)},
      {"round the top of memory", Header(0xFD, 0xFFFF, 0xFFF0, 0x8020) + Pairs(0x8020)},
      {"bytes after the data", Header(0xFD, 0xB800, 0, 4) + Pairs(40)},
  };
  for (const auto& row : rows) {
    const LoadedPicture expected = AsTheShowLoadsIt(row.file);
    const LoadedPicture loaded = LoadPicture(row.file);
    EXPECT_EQ(loaded.errorCode, expected.errorCode) << row.name;
    for (int k = 0; k < kScreenCells; k++) {
      const auto i = static_cast<std::size_t>(k);
      // Stops the whole test at the first wrong cell, so later rows don't run; a wrong error code
      // alone doesn't stop it.
      ASSERT_EQ(loaded.cells[i], expected.cells[i]) << row.name << ", cell " << k;
    }
  }
}

}  // namespace
}  // namespace velqua
