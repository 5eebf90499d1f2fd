/*
 * Decides what kind of picture some bytes are in three steps, each tried only when the one before
 * gave no answer: marks in the content, the ending of the name, then a guess from the leading
 * bytes. The result carries which step decided, so callers can treat a guess as weaker than a
 * mark. The same kinds index a table of descriptions, which supplies the reason when a file is
 * refused.
 */
#include "kit/picture/file_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "kit/art/sauce_record.h"
#include "kit/art/xbin_reader.h"
#include "kit/kit_error.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

// Enough of a file to tell ANSI art from text.
constexpr std::size_t kLookedAtBytes = 65536;
constexpr std::uint8_t kSauceXBin = 6;

struct NamedKind {
  std::string_view ending;  // upper case
  FileKind kind;
};
// The kinds whose content may carry no mark of its own.
constexpr std::array kNamedKinds = {NamedKind{".SCR", FileKind::ScreenImage},
                                    NamedKind{".BIN", FileKind::BinaryText},
                                    NamedKind{".XB", FileKind::XBin}};

// What each kind is and the command that reads it, in the order of
// FileKind; other files are told by their first byte.
constexpr const char* kKindDescriptions[] = {
    "it is empty",
    "it is a screen image file (`velqua-kit scr info` tells what it holds)",
    "it is an XBin file (`velqua-kit scr from-xbin` reads it)",
    "it is BIN art (`velqua-kit scr from-bin` reads it)",
    "it looks like ANSI art (`velqua-kit scr from-ans` reads it)",
    "it looks like text (`velqua-kit scr from-ans` reads it as art)",
};
// Other must stay the last kind: its value, 6, is then the number of kinds before it, one
// description each. The check catches a missing description but not a wrong order.
static_assert(std::size(kKindDescriptions) == static_cast<std::size_t>(FileKind::Other));

// Bytes from 80h up all pass, which lets both UTF-8 and the PC set count as text. A zero byte or a
// lone ESC does not.
bool IsTextByte(std::uint8_t byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r' || byte == 0x1A;
}

// Only the name is brought to upper case, so the ending has to be given in it: "pic.scr" matches
// ".SCR". The cast to unsigned char is needed because toupper is undefined for negative values.
bool EndsWith(const std::string& name, std::string_view ending) {
  if (name.size() < ending.size()) {
    return false;
  }
  return std::equal(ending.begin(), ending.end(), name.end() - static_cast<long>(ending.size()),
                    [](char wanted, char c) {
                      return wanted ==
                             static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    });
}

// The order matters: a file starting with FDh that also carries a SAUCE record is taken for art,
// not for a screen image.
std::optional<FileKind> KindByMark(ByteView file) {
  if (file.empty()) {
    return FileKind::Empty;
  }
  if (file.starts_with(kXBinId)) {
    return FileKind::XBin;
  }
  if (const auto sauce = FindSauce(file)) {
    return sauce->BinaryText()             ? FileKind::BinaryText
           : sauce->dataType == kSauceXBin ? FileKind::XBin
                                           : FileKind::AnsiArt;
  }
  if (static_cast<std::uint8_t>(file[0]) == kScreenImageKindMarker) {
    return FileKind::ScreenImage;
  }
  return std::nullopt;
}

// An ESC [ beyond the first 65536 bytes goes unseen, and such a file can pass as text.
FileKind KindByGuess(ByteView file) {
  const ByteView start = file.substr(0, kLookedAtBytes);
  if (start.find("\x1b[") != ByteView::npos) {
    return FileKind::AnsiArt;
  }
  const bool text = std::all_of(start.begin(), start.end(),
                                [](char c) { return IsTextByte(static_cast<std::uint8_t>(c)); });
  return text ? FileKind::Text : FileKind::Other;
}

}  // namespace

PictureKind KindOfPicture(const std::string& name, ByteView file) {
  if (const auto marked = KindByMark(file)) {
    return {*marked, KindEvidence::Mark};
  }
  for (const NamedKind& named : kNamedKinds) {
    if (EndsWith(name, named.ending)) {
      return {named.kind, KindEvidence::Name};
    }
  }
  return {KindByGuess(file), KindEvidence::Guess};
}

// An empty name matches no ending, so only marks and guesses can decide.
FileKind KindOf(ByteView file) {
  return KindOfPicture("", file).kind;
}

// An empty file is described as empty whatever kind is passed. Other has no entry in the table, so
// it must not reach the index.
std::string DescribeKind(FileKind kind, ByteView file) {
  if (kind != FileKind::Other || file.empty()) {
    return kKindDescriptions[static_cast<std::size_t>(file.empty() ? FileKind::Empty : kind)];
  }
  char text[96];
  // Without the step through uint8_t, a signed char such as 89h would print as FFFFFF89h.
  std::snprintf(text, sizeof text, "it begins with %02Xh, where a screen image file has FDh",
                static_cast<unsigned>(static_cast<std::uint8_t>(file[0])));
  return text;
}

void RequireScreenImage(const std::string& name, ByteView file) {
  const FileKind kind = KindOfPicture(name, file).kind;
  if (kind != FileKind::ScreenImage) {
    throw KitFailure(name + ": not a screen image file: " + DescribeKind(kind, file));
  }
}

}  // namespace velqua
