// The characters of a music string as its reader sees them: blanks and tabs
// skipped, letters in capitals, and the substrings of "X" read in place,
// five deep, on a fixed stack. A copy of the whole reader is a position to
// come back to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/byte_string.h"

namespace velqua {

class MusicText {
 public:
  static constexpr int kMaxSubstringDepth = 5;

  explicit MusicText(ByteView text) { levels_[0] = {text, 0}; }

  // The next character that counts, upper-cased; nothing once the string and
  // every substring are used up. Skips blanks and tabs on its way.
  std::optional<std::uint8_t> Peek();
  // Consumes the character that Peek returned.
  void Take();
  // Peek, then Take if there was a character.
  std::optional<std::uint8_t> Next();

  // The bytes of a variable reference, taken as they stand once the blanks
  // before them are skipped: the next `count` bytes of the string being
  // read, or nothing when fewer are left (the rest is then consumed).
  bool TakeRaw(std::uint8_t* bytes, std::size_t count);

  // Reading goes on in `text` and comes back here when it is used up; false
  // when substrings are already nested five deep.
  bool PushSubstring(ByteView text);

  // 0 while reading the string itself, 1 to 5 inside substrings.
  int depth() const { return depth_; }
  // How many bytes of the string itself have been consumed (a substring's
  // reference counts as consumed once it is read).
  std::size_t position() const { return consumed_; }

 private:
  struct Level {
    ByteView text;
    std::size_t next = 0;
  };
  // Drops the substrings that are used up; false at the very end.
  bool SkipToNextByte();
  // The same, and skips blanks and tabs on the way.
  bool SkipBlanks();

  std::array<Level, kMaxSubstringDepth + 1> levels_{};
  int depth_ = 0;
  std::size_t consumed_ = 0;
};

constexpr std::uint8_t UpperCase(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

constexpr bool IsLetter(std::uint8_t c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

}  // namespace velqua
