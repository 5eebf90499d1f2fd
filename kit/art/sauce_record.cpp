/*
 * Checks the last 128 bytes for the signature and copies the fields out by fixed offsets. The
 * start offset then moves back over a comment block if one is found, so that a caller can cut the
 * file there and keep what precedes both.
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

std::string Field(ByteView record, std::size_t at, std::size_t size) {
  std::string text(record.substr(at, size));
  // The explicit length 2 keeps the NUL in the set; as a plain literal it would end at the blank.
  const auto end = text.find_last_not_of(std::string_view(" \0", 2));
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Low byte first: 0x40 0x01 gives 320. The unsigned casts keep bytes above 127 from turning
// negative.
std::uint16_t Word(ByteView record, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[at]) |
                                    static_cast<std::uint8_t>(record[at + 1]) << 8);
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
  const std::size_t commentBytes =
      5 + kCommentLineBytes * static_cast<std::uint8_t>(record[kComments]);
  // The size test comes before the subtraction, which would otherwise wrap. A count with no
  // "COMNT" where it points leaves start at the record.
  if (record[kComments] != 0 && commentBytes <= at &&
      file.substr(at - commentBytes, 5) == "COMNT") {
    sauce.start = at - commentBytes;
  }
  return sauce;
}

}  // namespace velqua
