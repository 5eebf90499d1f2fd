#include "web/page_picture.h"

#include <gtest/gtest.h>

#include "kit/art/xbin_reader.h"
#include "kit/picture/picture_reading.h"

namespace velqua {
namespace {

// The page reads a picture as the kit's commands do: the same screen image
// file for the show, or the same reason why it is none.
TEST(PagePicture, ReadAsTheKitsCommandsReadIt) {
  CellGrid cells{};
  cells[0] = Cell{'V', 0x1E};
  ByteString unmarked = MakeScreenImage(cells);
  unmarked[0] = '\0';
  ByteString xbin("XBIN\x1a\x01\x00\x01\x00\x10\x00V\x1e", 13);
  const struct {
    const char* name;
    ByteString file;
  } pictures[] = {{"NOMARK.SCR", unmarked},
                  {"logo.xb", xbin},
                  {"logo.ans", "\x1b[1;33;44mV\r\n"},
                  {"dump.bin", ByteString("V\x1e\x01\x02", 4)}};
  for (const auto& picture : pictures) {
    const PagePicture page = ReadPagePicture(picture.name, picture.file);
    EXPECT_EQ(page.problem, "") << picture.name;
    EXPECT_EQ(page.screenImage,
              ReadPicture(picture.name, picture.file, PictureUse::AnyPicture).screenImage)
        << picture.name;
  }
  EXPECT_EQ(ReadPagePicture("NOMARK.SCR", unmarked).screenImage, unmarked);
  EXPECT_EQ(ReadPagePicture("photo.png", ByteString("\x89PNG\r\n\x1a\n\0", 9)).problem,
            "photo.png is not a picture the show can play (a screen image file, ANSI art, XBin "
            "or BIN): it begins with 89h, where a screen image file has FDh.");
  EXPECT_EQ(ReadPagePicture("cut.xb", "XBIN\x1a\x50").problem,
            "cut.xb: the XBin file is cut short in its header.");
}

}  // namespace
}  // namespace velqua
