/*
 * A grid with only its first and last cells set is turned into a file and its header read back,
 * which pins the layout at both ends.
 */
#include "kit/picture/screen_image_file.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

TEST(ScreenImageFile, MadeForTheWholeTextScreen) {
  CellGrid cells{};
  cells[0] = Cell{'V', 0x1E};
  cells[kScreenCells - 1] = Cell{'!', 0x8F};
  const ByteString file = MakeScreenImage(cells);
  ASSERT_EQ(file.size(), 4007u);
  EXPECT_EQ(file.substr(0, 9), ByteString("\xFD\x00\xB8\x00\x00\xA0\x0F"
                                          "V\x1E",
                                          9));
  // The last cell starts at 7 + 2 * 1999 = 4005, its character before its attribute.
  EXPECT_EQ(file.substr(4005), "!\x8F");
  const auto header = ReadScreenImageHeader(file);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->AddressOf(0), kTextScreenAddress);
  EXPECT_EQ(header->length, 4000);
}

}  // namespace
}  // namespace velqua
