// Linux console fonts (PSF version 1 and 2) with their Unicode tables, as
// the console-data and console-setup packages ship them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqua {

struct PsfFont {
  int widthPixels = 8;
  int heightPixels = 16;
  int bytesPerRow = 1;
  std::vector<std::string> glyphs;          // bytesPerRow x heightPixels each
  std::map<char32_t, std::size_t> glyphOf;  // the first glyph listed for a code point
};

// Nothing when the bytes are not a whole PSF font with a Unicode table; the
// reason goes to `why`.
std::optional<PsfFont> ReadPsfFont(std::string_view bytes, std::string& why);

}  // namespace velqua
