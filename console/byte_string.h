// Strings of the PC's 8-bit character set: bytes with an explicit length.
#pragma once

#include <string>
#include <string_view>

namespace velqua {

using ByteString = std::string;
using ByteView = std::string_view;

}  // namespace velqua
