// The PC's 8-bit character set (code page 437) against Unicode, both ways,
// and a printable-ASCII look-alike for terminals that cannot show Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velqua {

// The code point that shows the character: the graphic glyphs for 0x01-0x1F
// and 0x7F (the display adapter draws them, it does not obey them), and a
// blank for 0x00 and 0xFF.
char32_t PcCharacterToUnicode(std::uint8_t code);

// A printable ASCII byte (0x20-0x7E) that looks most like the character.
char PcCharacterToAscii(std::uint8_t code);

// The PC character a typed code point stands for, or nothing when the set
// lacks it. Code points below 0x80 are their own code.
std::optional<std::uint8_t> UnicodeToPcCharacter(char32_t codePoint);

// Appends the UTF-8 form of the code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace velqua
