// Reading UTF-8 as the kit's readers of text take it: strictly, so that
// bytes that only look like UTF-8 are told apart from it.
#pragma once

#include <optional>
#include <string_view>

namespace velqua {

// One code point from the front of text, taken off it; nothing, and text
// left as it was, for an empty text or a malformed, cut or overlong
// sequence, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> TakeCodePoint(std::string_view& text);

}  // namespace velqua
