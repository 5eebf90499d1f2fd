/*
 * Builds a screen image file from two texts: one holds the characters as UTF-8, the other a legend
 * of one-character keys and a grid that gives each cell its attribute. ScreenImageFromText lays
 * out a blank image of two bytes per cell, then one pass fills the character bytes and a second
 * the attribute bytes, and the header goes in front. The first fault in either text ends the work
 * with a PictureTextError that tells which text, line and column. The glyph table also serves
 * conversion both ways between PC codes and code points.
 */
#include "tools/picture_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "platform/cells.h"

namespace velqua {

namespace {

// The glyph of each code of the PC character set. 0x00 is NUL, which the
// display draws as a blank; 0x01-0x1F and 0x7F are the graphic glyphs.
constexpr std::array<char16_t, 256> kPcGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20h
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28h
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30h
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38h
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40h
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48h
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50h
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58h
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60h
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68h
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70h
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78h
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

using Source = PictureTextError::Source;

// The recorded address and length of the colour text screen.
constexpr std::array<std::uint8_t, 7> kHeader = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};

// Splits at LF and drops one CR before it, so CRLF files read the same. A final newline adds no
// empty line: "a\nb\n" gives two lines, "a\n\n" gives "a" and "", and empty text gives none. The
// views point into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
}

// One code point from the front of text, or nothing for a malformed or
// overlong sequence or a surrogate.
std::optional<char32_t> TakeCodePoint(std::string_view& text) {
  // text must not be empty, since its first byte is read at once.
  const auto lead = static_cast<unsigned char>(text[0]);
  // Leads 0x80-0xC1 give length 0: they are continuation bytes or could only begin an overlong
  // pair.
  const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF5 || text.size() < static_cast<std::size_t>(length)) {
    return std::nullopt;
  }
  // The mask keeps the lead's payload bits, and each further byte adds six. E2 96 88 starts as 2,
  // becomes 0x96, then 0x2588, the full block.
  char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // kSmallest is indexed by length, so E0 80 80, three bytes for the value 0, fails against 0x800.
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  // Bytes are consumed only on success; after a failure text stands where it was.
  text.remove_prefix(static_cast<std::size_t>(length));
  return code;
}

std::string CodePointName(char32_t code) {
  // The longest name, "U+10FFFF", takes 9 bytes with its terminator.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

void ReadCharacterLine(std::string_view line, int lineNumber, ByteString& image) {
  int column = 0;
  while (!line.empty()) {
    // Columns count code points, not bytes, so a three-byte glyph still fills one cell and errors
    // point at the character seen.
    ++column;
    const auto code = TakeCodePoint(line);
    if (!code) {
      throw PictureTextError(Source::Characters, lineNumber, column, "malformed UTF-8");
    }
    // Comes before the cell is worked out, so a column past the row's end is not written.
    if (column > kScreenColumns) {
      throw PictureTextError(Source::Characters, lineNumber, column,
                             "more than 80 characters in the line");
    }
    // Tabs and other control characters except NUL have no entry in the glyph table and are
    // refused here.
    const int pc = PcCodeOfCodePoint(*code);
    if (pc < 0) {
      throw PictureTextError(Source::Characters, lineNumber, column,
                             CodePointName(*code) + " is not in the PC character set");
    }
    // Each cell is a character byte followed by its attribute byte, so the cell index times 2 is
    // the character. Cells that a short line does not reach keep their blank.
    image[static_cast<std::size_t>(CellIndex(lineNumber, column)) * 2] = static_cast<char>(pc);
  }
}

void ReadCharacters(std::string_view text, ByteString& image) {
  const auto lines = SplitLines(text);
  if (lines.size() != kScreenRows) {
    throw PictureTextError(Source::Characters, 0, 0,
                           std::to_string(lines.size()) + " lines; a picture has 25");
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    ReadCharacterLine(lines[static_cast<std::size_t>(row - 1)], row, image);
  }
}

// An empty line counts as blank, so ReadColours can look at line[0] once this has returned false.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// "K = HH  free text"
void ReadLegendEntry(std::string_view line, int lineNumber, std::map<char, std::uint8_t>& legend) {
  // The line must not be empty. The key is its first character even when that is a space, so the
  // search for "=" starts at index 1. In "R = 4E  title", equals is 2, hex is 4, and 4 * 16 + 14
  // stores 0x4E for R.
  const char key = line[0];
  const std::size_t equals = line.find_first_not_of(' ', 1);
  const std::size_t hex =
      equals == std::string_view::npos ? equals : line.find_first_not_of(' ', equals + 1);
  // hex is npos whenever equals is, so testing it first guards the indexing that follows. The
  // digits must end the line or be followed by a space, which keeps "4E7" from passing as 4E.
  const bool wellFormed = key >= 0x20 && key < 0x7F && hex != std::string_view::npos &&
                          line[equals] == '=' && hex + 2 <= line.size() &&
                          HexDigit(line[hex]) >= 0 && HexDigit(line[hex + 1]) >= 0 &&
                          (hex + 2 == line.size() || line[hex + 2] == ' ');
  if (!wellFormed) {
    throw PictureTextError(Source::Colours, lineNumber, 0,
                           "a legend entry reads \"K = HH\", a key and a hex attribute");
  }
  // emplace leaves an existing key untouched and reports false, which is how a duplicate is
  // noticed.
  if (!legend
           .emplace(key,
                    static_cast<std::uint8_t>(HexDigit(line[hex]) * 16 + HexDigit(line[hex + 1])))
           .second) {
    throw PictureTextError(Source::Colours, lineNumber, 1,
                           std::string("the key '") + key + "' is given twice");
  }
}

std::uint8_t AttributeOf(const std::map<char, std::uint8_t>& legend, char key, int lineNumber,
                         int column) {
  // A key without a legend entry is an error rather than a default colour.
  const auto found = legend.find(key);
  if (found == legend.end()) {
    throw PictureTextError(Source::Colours, lineNumber, column,
                           std::string("the key '") + key + "' is not in the legend");
  }
  return found->second;
}

void ReadGridRow(std::string_view line, int lineNumber, int row,
                 const std::map<char, std::uint8_t>& legend, ByteString& image) {
  if (line.size() > kScreenColumns) {
    throw PictureTextError(Source::Colours, lineNumber, kScreenColumns + 1,
                           "more than 80 keys in the row");
  }
  // Runs over the full width, not just the line: a short row is filled out with the space key. A
  // three-key row therefore needs ' ' in the legend, or column 4 is reported as missing.
  for (int column = 1; column <= kScreenColumns; ++column) {
    const auto at = static_cast<std::size_t>(column - 1);
    const char key = at < line.size() ? line[at] : ' ';
    image[static_cast<std::size_t>(CellIndex(row, column)) * 2 + 1] =
        static_cast<char>(AttributeOf(legend, key, lineNumber, column));
  }
}

void ReadColours(std::string_view text, ByteString& image) {
  enum class Section { Before, Legend, Grid };
  Section section = Section::Before;
  std::map<char, std::uint8_t> legend;
  int row = 0;
  int lineNumber = 0;
  for (std::string_view line : SplitLines(text)) {
    ++lineNumber;
    // Tested first because '#' and ' ' may be keys within the grid. Every line after "[grid]" is a
    // row until 25 are read, even an empty one; comments and blank lines are skipped again after
    // that.
    if (section == Section::Grid && row < kScreenRows) {
      ReadGridRow(line, lineNumber, ++row, legend, image);
    } else if (line == "[legend]" && section == Section::Before) {
      section = Section::Legend;
    } else if (line == "[grid]" && section == Section::Legend) {
      section = Section::Grid;
    } else if (IsBlankLine(line) || line[0] == '#') {
      continue;
    } else if (section == Section::Legend) {
      ReadLegendEntry(line, lineNumber, legend);
    } else {
      throw PictureTextError(
          Source::Colours, lineNumber, 0,
          section == Section::Grid ? "a grid has 25 rows" : "expected \"[legend]\" first");
    }
  }
  // Also catches a text without a "[grid]" line, which ends with row at 0.
  if (row < kScreenRows) {
    throw PictureTextError(Source::Colours, 0, 0,
                           "the grid has " + std::to_string(row) + " rows; a picture has 25");
  }
}

std::string Describe(Source source, int line, int column, const std::string& reason) {
  std::string where = source == Source::Characters ? "characters" : "colours";
  if (line > 0) {
    where += ", line " + std::to_string(line);
  }
  if (column > 0) {
    where += ", column " + std::to_string(column);
  }
  return where + ": " + reason;
}

}  // namespace

// what() carries the full sentence, while the fields keep its parts for callers that present the
// fault themselves.
PictureTextError::PictureTextError(Source where, int lineNumber, int columnNumber,
                                   const std::string& why)
    : std::runtime_error(Describe(where, lineNumber, columnNumber, why)),
      source(where),
      line(lineNumber),
      column(columnNumber),
      reason(why) {}

// A byte cannot exceed the table's 256 entries, so no range check is needed.
char32_t CodePointOfPcCode(std::uint8_t code) { return kPcGlyphs[code]; }

// Searches the table from the start. Code 0 is a valid answer, for U+0000, so a failure has to be
// negative.
int PcCodeOfCodePoint(char32_t codePoint) {
  for (std::size_t code = 0; code < kPcGlyphs.size(); ++code) {
    if (kPcGlyphs[code] == codePoint) {
      return static_cast<int>(code);
    }
  }
  return -1;
}

ByteString ScreenImageFromText(std::string_view characters, std::string_view colours) {
  ByteString image;
  // The image needs its full size before the readers run, because they assign by index and never
  // append.
  for (int cell = 0; cell < kScreenCells; ++cell) {
    image += ' ';   // a short line's blanks
    image += '\0';  // every attribute comes from the grid
  }
  // Characters go first, so when both texts have faults, the one in the characters is reported.
  ReadCharacters(characters, image);
  ReadColours(colours, image);
  // The header is added last because the readers' indices count from the first cell.
  return ByteString(kHeader.begin(), kHeader.end()) + image;
}

}  // namespace velqua
