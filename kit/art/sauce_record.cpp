/*
 * Finds and takes apart the SAUCE record at the end of an art file, and builds one for ANSI art of
 * 80 x 25 cells. FindSauce and MakeAnsiSauce share one set of byte offsets, so a change to an
 * offset moves reading and writing together. The small helpers take or change bytes at an offset
 * without checking the record's length: both callers hand them exactly kSauceBytes bytes.
 */
#include "kit/art/sauce_record.h"

namespace velqua {

namespace {

// Field offsets within the 128 bytes.
constexpr std::size_t kTitle = 7, kTitleBytes = 35;
constexpr std::size_t kAuthor = 42, kAuthorBytes = 20;
constexpr std::size_t kGroup = 62, kGroupBytes = 20;
constexpr std::size_t kDataType = 94, kFileType = 95;
constexpr std::size_t kTInfo1 = 96, kTInfo2 = 98;
constexpr std::size_t kComments = 104, kFlags = 105;
constexpr std::size_t kCommentLineBytes = 64;
constexpr std::size_t kDate = 82, kDateBytes = 8, kFileSize = 90;
constexpr std::size_t kFontName = 106, kFontNameBytes = 22;
constexpr std::uint8_t kCharacterArt = 1, kAnsi = 1;
constexpr std::uint32_t kScreenColumnsInSauce = 80, kScreenRowsInSauce = 25;
// Letter spacing 9 pixels (bits 1-2 = 2), legacy aspect ratio (bits 3-4 = 1).
constexpr std::uint8_t kVgaTextFlags = 0x04 | 0x08;
constexpr char kEndOfFile = 26;

// Trailing blanks and NULs both count as filling, so "AB", NUL, blank gives "AB", and a field of
// nothing else gives an empty string. The length 2 is spelled out because a view made from the
// literal alone would end at its NUL.
std::string Field(ByteView record, std::size_t at, std::size_t size) {
  std::string text(record.substr(at, size));
  const auto end = text.find_last_not_of(std::string_view(" \0", 2));
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::uint16_t Word(ByteView record, std::size_t at) {
  // The low byte comes first: 2Ch 01h gives 300. Going through uint8_t keeps a byte of 80h or more
  // from turning negative where char is signed.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[at]) |
                                    static_cast<std::uint8_t>(record[at + 1]) << 8);
}

void PutField(ByteString& record, std::size_t at, std::size_t size, std::string_view text) {
  // Replacing as many bytes as are put in keeps the record's length; a short text leaves the
  // filling behind it in place.
  const std::string_view cut = text.substr(0, size);
  record.replace(at, cut.size(), cut);
}

void PutWord(ByteString& record, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) {
    record[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFFu);
  }
}

}  // namespace

std::optional<SauceRecord> FindSauce(ByteView file) {
  if (file.size() < kSauceBytes) {
    return std::nullopt;
  }
  const std::size_t at = file.size() - kSauceBytes;
  const ByteView record = file.substr(at);
  if (record.substr(0, 7) != "SAUCE00") {
    return std::nullopt;
  }
  SauceRecord sauce;
  sauce.title = Field(record, kTitle, kTitleBytes);
  sauce.author = Field(record, kAuthor, kAuthorBytes);
  sauce.group = Field(record, kGroup, kGroupBytes);
  sauce.dataType = static_cast<std::uint8_t>(record[kDataType]);
  sauce.fileType = static_cast<std::uint8_t>(record[kFileType]);
  sauce.width = Word(record, kTInfo1);
  sauce.height = Word(record, kTInfo2);
  sauce.flags = static_cast<std::uint8_t>(record[kFlags]);
  sauce.start = at;
  // Two comment lines make a block of 5 + 2 * 64 = 133 bytes.
  const std::size_t commentBytes =
      5 + kCommentLineBytes * static_cast<std::uint8_t>(record[kComments]);
  // The size is compared with `at` before the subtraction, which is unsigned and would wrap for a
  // count larger than the file can hold. A count without "COMNT" in its place is ignored, and the
  // art then ends at the record itself.
  if (record[kComments] != 0 && commentBytes <= at &&
      file.substr(at - commentBytes, 5) == "COMNT") {
    sauce.start = at - commentBytes;
  }
  return sauce;
}

ByteString MakeAnsiSauce(const SauceRecord& fields, std::string_view date, std::size_t fileSize) {
  // What is not written below stays zero, the comment count among it, so FindSauce looks for no
  // comment block.
  ByteString record(kSauceBytes, '\0');
  PutField(record, 0, 7, "SAUCE00");
  // Text fields are filled with blanks, as editors write them.
  record.replace(kTitle, kTitleBytes + kAuthorBytes + kGroupBytes,
                 kTitleBytes + kAuthorBytes + kGroupBytes, ' ');
  PutField(record, kTitle, kTitleBytes, fields.title);
  PutField(record, kAuthor, kAuthorBytes, fields.author);
  PutField(record, kGroup, kGroupBytes, fields.group);
  PutField(record, kDate, kDateBytes, date);
  PutWord(record, kFileSize, static_cast<std::uint32_t>(fileSize), 4);
  record[kDataType] = static_cast<char>(kCharacterArt);
  record[kFileType] = static_cast<char>(kAnsi);
  PutWord(record, kTInfo1, kScreenColumnsInSauce, 2);
  PutWord(record, kTInfo2, kScreenRowsInSauce, 2);
  record[kFlags] = static_cast<char>(kVgaTextFlags);
  PutField(record, kFontName, kFontNameBytes, "IBM VGA");
  // The result is 129 bytes, the end-of-file byte being outside the record.
  return kEndOfFile + record;
}

}  // namespace velqua
