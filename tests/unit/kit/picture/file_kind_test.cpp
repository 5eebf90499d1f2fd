/*
 * Sample files of different kinds are sorted by their bytes alone, and the same table then drives
 * the check that accepts only screen images. Rows of the screen image kind must pass that check
 * without an exception. The others must be refused with a message that gives the file's name and
 * the reason listed in the row.
 */
#include "kit/picture/file_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/kit_error.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {
namespace {

TEST(FileKind, WhatAFileIsFoundByItsContent) {
  struct Row {
    const char* name;
    ByteString file;
    FileKind kind;
    const char* why;
  } rows[] = {
      {"empty", "", FileKind::Empty, "it is empty"},
      {"screen image", MakeScreenImage(CellGrid{}), FileKind::ScreenImage, ""},
      {"short screen image", "\xFD\x00", FileKind::ScreenImage, ""},
      {"ANSI art", "\x1b[1;33mHI", FileKind::AnsiArt, "it looks like ANSI art"},
      {"ANSI art in the PC set", "\xDB\xDB\x1b[0m", FileKind::AnsiArt, "it looks like ANSI art"},
      {"text", "hello\r\n\u2588\n", FileKind::Text, "it looks like text"},
      {"XBin", "XBIN\x1a\x50", FileKind::XBin, "it is an XBin file"},
      {"other", ByteString("\x00\x01\x02", 3), FileKind::Other, "it begins with 00h"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(KindOf(row.file), row.kind) << row.name;
    if (row.kind == FileKind::ScreenImage) {
      EXPECT_NO_THROW(RequireScreenImage(row.name, row.file));
      continue;
    }
    try {
      RequireScreenImage("F", row.file);
      ADD_FAILURE() << row.name << ": taken as a screen image";
    } catch (const KitFailure& failure) {
      // rfind with position 0 can match only at the start, so a result of 0 means the message
      // begins with this text; whatever follows it is left open.
      EXPECT_EQ(std::string(failure.what())
                    .rfind("F: not a screen image file: " + std::string(row.why), 0),
                0u)
          << row.name << ": " << failure.what();
    }
  }
}

}  // namespace
}  // namespace velqua
