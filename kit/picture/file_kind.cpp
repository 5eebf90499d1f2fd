/*
 * Sorts a file by its content, from the surest sign to the weakest, and words the result for an
 * error message. KindOf takes the first test that fits, so the order of the tests decides between
 * overlapping kinds. RequireScreenImage joins the two: it classifies the file and throws with the
 * description unless the kind is a screen image.
 */
#include "kit/picture/file_kind.h"

#include <cstdio>

#include "kit/art/sauce_record.h"
#include "kit/art/xbin_reader.h"
#include "kit/kit_error.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

// Enough of a file to tell ANSI art from text.
constexpr std::size_t kLookedAtBytes = 65536;

// Bytes from 80h up pass, which lets both UTF-8 and PC characters through; 1Ah is the DOS
// end-of-file mark.
bool IsTextByte(std::uint8_t byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r' || byte == 0x1A;
}

}  // namespace

FileKind KindOf(ByteView file) {
  if (file.empty()) {
    return FileKind::Empty;
  }
  if (static_cast<std::uint8_t>(file[0]) == kScreenImageKindMarker) {
    return FileKind::ScreenImage;
  }
  if (file.starts_with(kXBinId)) {
    return FileKind::XBin;
  }
  // The whole file is searched here, not just its start, because a SAUCE record sits at the end of
  // a file.
  const auto sauce = FindSauce(file);
  if (sauce && sauce->BinaryText()) {
    return FileKind::BinaryText;
  }
  const ByteView start = file.substr(0, kLookedAtBytes);
  // Must come before the text test: an escape byte is no text byte, so ANSI art would otherwise
  // end up as Other.
  if (start.find("\x1b[") != ByteView::npos || sauce) {
    return FileKind::AnsiArt;
  }
  // A byte that is not text beyond the first 65536 goes unnoticed, and the file still counts as
  // Text.
  for (const char c : start) {
    if (!IsTextByte(static_cast<std::uint8_t>(c))) {
      return FileKind::Other;
    }
  }
  return FileKind::Text;
}

std::string DescribeKind(FileKind kind, ByteView file) {
  switch (kind) {
    case FileKind::Empty:
      return "it is empty";
    case FileKind::ScreenImage:
      return "it is a screen image file";
    case FileKind::XBin:
      return "it is an XBin file (`velqua-kit scr from-xbin` reads it)";
    case FileKind::BinaryText:
      return "it is BIN art (`velqua-kit scr from-bin` reads it)";
    case FileKind::AnsiArt:
      return "it looks like ANSI art (`velqua-kit scr from-ans` reads it)";
    case FileKind::Text:
      return "it looks like text (`velqua-kit scr from-ans` reads it as art)";
    case FileKind::Other:
      // Leaves the switch for the message below, which reads the first byte. KindOf returns Other
      // only for a file that has one, so the kind passed must belong to the file passed.
      break;
  }
  char text[96];
  std::snprintf(text, sizeof text, "it begins with %02Xh, where a screen image file has FDh",
                static_cast<unsigned>(static_cast<std::uint8_t>(file[0])));
  return text;
}

void RequireScreenImage(const std::string& name, ByteView file) {
  const FileKind kind = KindOf(file);
  if (kind != FileKind::ScreenImage) {
    throw KitFailure(name + ": not a screen image file: " + DescribeKind(kind, file));
  }
}

}  // namespace velqua
