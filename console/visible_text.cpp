/*
 * Walks a string one UTF-8 sequence at a time and builds a copy in which control characters are
 * spelled out and undecodable bytes replaced. Decoding comes first, so the checks for controls see
 * code points, not raw bytes.
 */
#include "console/visible_text.h"

#include <cstdint>

namespace velqua {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;

struct Decoded {
  char32_t codePoint = 0;
  std::size_t length = 0;  // 0: not a valid sequence at this byte
};

// The shortest form only: overlong forms, surrogates and code points past
// U+10FFFF are invalid, as a terminal's own decoder may read them otherwise.
Decoded DecodeAt(std::string_view text, std::size_t at) {
  // The caller guarantees that at lies inside the text.
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + length > text.size()) {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      return {};
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  // C0 80 decodes to 0, below the smallest value 80h for two bytes, and is refused as overlong.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {};
  }
  return {value, length};
}

// ^@ .. ^_ for C0, ^? for DEL, ^[@ .. ^[_ for C1.
void AppendCaret(std::string& out, char32_t control) {
  if (control == kDelete) {
    out += "^?";
  } else if (control < 0x20) {
    out += '^';
    out += static_cast<char>(control + 0x40);
  } else {
    out += "^[";
    // 9Bh - 40h is 5Bh, so CSI comes out as ^[[.
    out += static_cast<char>(control - 0x40);
  }
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Decoded decoded = DecodeAt(text, at);
    if (decoded.length == 0) {
      out += kReplacement;
      // Skips one byte only, so a good character after a broken lead survives: E2 41 gives U+FFFD
      // and then A.
      ++at;
      continue;
    }
    const char32_t c = decoded.codePoint;
    // The C1 controls arrive as two valid bytes, C2 9B for CSI, so validity alone would let them
    // through.
    if (c < 0x20 || c == kDelete || (c >= kFirstC1 && c <= kLastC1)) {
      AppendCaret(out, c);
    } else {
      out += text.substr(at, decoded.length);
    }
    at += decoded.length;
  }
  return out;
}

}  // namespace velqua
