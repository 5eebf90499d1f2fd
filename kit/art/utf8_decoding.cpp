/*
 * The lead byte fixes the length, each further byte adds six bits, and the text is shortened only
 * after the range checks pass.
 */
#include "kit/art/utf8_decoding.h"

#include <cstddef>

namespace velqua {

std::optional<char32_t> TakeCodePoint(std::string_view& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF5 || text.size() < static_cast<std::size_t>(length)) {
    return std::nullopt;
  }
  // The mask keeps the lead's payload bits: for C3 A9, 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
  char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  // Indexed by length: E0 80 80 decodes to 0, below 0x800, and is refused.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(length));
  return code;
}

}  // namespace velqua
