/*
 * Checks how the bytes and the name of a picture file settle its kind. The first table gives
 * KindOf the bytes alone, then hands them to RequireScreenImage, which must accept the screen
 * images and refuse the other rows with a reason. The second gives KindOfPicture a name too and
 * checks which evidence decided.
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
    // The "other" row passes its length because its first byte is zero: as a plain literal it
    // would end there and be an empty file.
    ByteString file;
    FileKind kind;
    // How the refusal's reason begins; blank for screen images, which skip that comparison.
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
      // rfind from position 0 matches only at the start, so the message may go on after the
      // reason.
      EXPECT_EQ(std::string(failure.what())
                    .rfind("F: not a screen image file: " + std::string(row.why), 0),
                0u)
          << row.name << ": " << failure.what();
    }
  }
}

}  // namespace
}  // namespace velqua

namespace velqua {
namespace {

// A mark in the content first (nothing in it, the XBin id, a SAUCE record,
// the screen image's marker), the name's end second, a guess from the bytes
// last.
TEST(FileKind, TheContentsMarkFirstThenTheNameThenAGuess) {
  // A SAUCE record is 128 bytes: 7 for "SAUCE00", 87 blanks, the two type bytes and the 32 zeros
  // added next. Type 5 is binary text, and 28h is half its width, so 80 columns.
  ByteString sauceBin = "AB\x1aSAUCE00" + ByteString(87, ' ') + ByteString("\x05\x28", 2);
  sauceBin += ByteString(32, '\0');
  const struct {
    // Only an ending after a dot counts, in either case: "dump.BIN" is settled by name, while a
    // bare "scr" falls through to the guess.
    const char* name;
    ByteString file;
    FileKind kind;
    KindEvidence evidence;
  } rows[] = {
      {"EMPTY.SCR", "", FileKind::Empty, KindEvidence::Mark},
      {"LOGO.SCR", "XBIN\x1a\x50", FileKind::XBin, KindEvidence::Mark},
      {"art.ans", "\xFD" + sauceBin, FileKind::BinaryText, KindEvidence::Mark},
      {"art.ans", MakeScreenImage(CellGrid{}), FileKind::ScreenImage, KindEvidence::Mark},
      {"NOMARK.SCR", ByteString("\0\0\xB8\0\0\xA0\x0F", 7), FileKind::ScreenImage,
       KindEvidence::Name},
      {"ansi.scr", "\x1b[1mHI", FileKind::ScreenImage, KindEvidence::Name},
      {"dump.BIN", "A\x1e\x1b[", FileKind::BinaryText, KindEvidence::Name},
      {"cut.xb", "XBI", FileKind::XBin, KindEvidence::Name},
      {"scr", "\x1b[1mHI", FileKind::AnsiArt, KindEvidence::Guess},
      {"notes.txt", "hello\n", FileKind::Text, KindEvidence::Guess},
      {"photo.png", ByteString("\x89PNG\r\n\x1a\n\0", 9), FileKind::Other, KindEvidence::Guess},
  };
  for (const auto& row : rows) {
    const PictureKind kind = KindOfPicture(row.name, row.file);
    EXPECT_EQ(kind.kind, row.kind) << row.name;
    EXPECT_EQ(kind.evidence, row.evidence) << row.name;
  }
}

}  // namespace
}  // namespace velqua
