/*
 * Makes a screen image from two texts, one with the characters and one with a colour legend and
 * grid. The image starts as blank cells; the characters fill the even bytes and then the grid
 * fills the odd ones, both by the same cell index. The first problem found ends the work with a
 * PictureTextError that names the text, line and column where they are known.
 */
#include "kit/picture/picture_text.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "kit/art/utf8_decoding.h"
#include "platform/cells.h"
#include "platform/terminal/pc_charset.h"

namespace velqua {

namespace {

using Source = PictureTextError::Source;

// The recorded address and length of the colour text screen.
constexpr std::array<std::uint8_t, 7> kHeader = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};

// The lines of a text one at a time (a CR before the LF dropped): a file of
// nothing but line ends holds millions of them.
class Lines {
 public:
  // Holds a view, as do the lines it hands out, so the text must outlive both.
  explicit Lines(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& line) {
    // A line end closes a line and does not open another: "a\n" is one line, "a\n\n" is two, and
    // an empty text has none.
    if (done_ || rest_.empty()) {
      return false;
    }
    const std::size_t end = rest_.find('\n');
    // Without a line end, `end` is npos and substr takes the whole rest, so a last line without LF
    // still counts.
    line = rest_.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    done_ = end == std::string_view::npos;
    rest_.remove_prefix(done_ ? rest_.size() : end + 1);
    return true;
  }

 private:
  std::string_view rest_;
  bool done_ = false;
};

std::string CodePointName(char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

// Columns count code points, not bytes, so an error points at the character as an editor shows it.
// A line of fewer than 80 leaves the remaining cells at the blanks already in the image.
void ReadCharacterLine(std::string_view line, int lineNumber, ByteString& image) {
  int column = 0;
  while (!line.empty()) {
    ++column;
    const auto code = TakeCodePoint(line);
    if (!code) {
      throw PictureTextError(Source::Characters, lineNumber, column, "malformed UTF-8");
    }
    if (column > kScreenColumns) {
      throw PictureTextError(Source::Characters, lineNumber, column,
                             "more than 80 characters in the line");
    }
    const int pc = PcCodeOfCodePoint(*code);
    if (pc < 0) {
      throw PictureTextError(Source::Characters, lineNumber, column,
                             CodePointName(*code) + " is not in the PC character set");
    }
    // Even bytes hold characters: cell index 82 has its character at byte 164 and its attribute at
    // 165.
    image[static_cast<std::size_t>(CellIndex(lineNumber, column)) * 2] = static_cast<char>(pc);
  }
}

void ReadCharacters(std::string_view text, ByteString& image) {
  std::vector<std::string_view> rows;
  std::size_t count = 0;
  Lines lines(text);
  for (std::string_view line; lines.Next(line); count++) {
    // Keeps no more than 25 views but goes on counting, so the message can give the true number of
    // lines without storing them.
    if (rows.size() < kScreenRows) {
      rows.push_back(line);
    }
  }
  // Checked before a row is read, so the row lookup below stays within the 25 kept lines.
  if (count != kScreenRows) {
    throw PictureTextError(Source::Characters, 0, 0,
                           std::to_string(count) + " lines; a picture has 25");
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    ReadCharacterLine(rows[static_cast<std::size_t>(row - 1)], row, image);
  }
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Returns 0 to 15, or -1 for a character that is no hex digit, which the legend check relies on.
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
  // Needs a line that is not empty; ReadColours filters out blank ones first. The key is always
  // the first character, so a space can be a key, as in "  = 07".
  const char key = line[0];
  const std::size_t equals = line.find_first_not_of(' ', 1);
  const std::size_t hex =
      equals == std::string_view::npos ? equals : line.find_first_not_of(' ', equals + 1);
  // The order of the tests matters: once `hex` is found, `equals` is valid too, and the size is
  // checked before the two digits are read. After the digits the line must end or go on with a
  // space, so "a = 1F0" is refused.
  const bool wellFormed = key >= 0x20 && key < 0x7F && hex != std::string_view::npos &&
                          line[equals] == '=' && hex + 2 <= line.size() &&
                          HexDigit(line[hex]) >= 0 && HexDigit(line[hex + 1]) >= 0 &&
                          (hex + 2 == line.size() || line[hex + 2] == ' ');
  if (!wellFormed) {
    throw PictureTextError(Source::Colours, lineNumber, 0,
                           "a legend entry reads \"K = HH\", a key and a hex attribute");
  }
  // emplace leaves an existing key alone and reports it, which is how a duplicate is caught. "a =
  // 1F" stores 1 * 16 + 15 = 31.
  if (!legend
           .emplace(key,
                    static_cast<std::uint8_t>(HexDigit(line[hex]) * 16 + HexDigit(line[hex + 1])))
           .second) {
    throw PictureTextError(Source::Colours, lineNumber, 1,
                           std::string("the key '") + key + "' is given twice");
  }
}

// 'x' for a key that prints, its byte in hex for one that does not.
std::string KeyName(char key) {
  if (key >= 0x20 && key < 0x7F) {
    return std::string("'") + key + "'";
  }
  char name[8];
  std::snprintf(name, sizeof name, "\\x%02X",
                static_cast<unsigned>(static_cast<std::uint8_t>(key)));
  return name;
}

// There is no default attribute: a key the legend lacks is an error at its place in the grid.
std::uint8_t AttributeOf(const std::map<char, std::uint8_t>& legend, char key, int lineNumber,
                         int column) {
  const auto found = legend.find(key);
  if (found == legend.end()) {
    throw PictureTextError(Source::Colours, lineNumber, column,
                           "the key " + KeyName(key) + " is not in the legend");
  }
  return found->second;
}

void ReadGridRow(std::string_view line, int lineNumber, int row,
                 const std::map<char, std::uint8_t>& legend, ByteString& image) {
  // Keys are single bytes, so the length in bytes is the number of keys; a character of several
  // UTF-8 bytes would count as several keys.
  if (line.size() > kScreenColumns) {
    throw PictureTextError(Source::Colours, lineNumber, kScreenColumns + 1,
                           "more than 80 keys in the row");
  }
  for (int column = 1; column <= kScreenColumns; ++column) {
    const auto at = static_cast<std::size_t>(column - 1);
    // A short row is filled up with the space key, so the legend must define a space unless the
    // rows are all 80 keys long.
    const char key = at < line.size() ? line[at] : ' ';
    image[static_cast<std::size_t>(CellIndex(row, column)) * 2 + 1] =
        static_cast<char>(AttributeOf(legend, key, lineNumber, column));
  }
}

// Moves through the sections in one direction: legend, then grid. The legend is complete before
// the first row is read, so rows can be resolved at once.
void ReadColours(std::string_view text, ByteString& image) {
  enum class Section { Before, Legend, Grid };
  Section section = Section::Before;
  std::map<char, std::uint8_t> legend;
  int row = 0;
  int lineNumber = 0;
  Lines lines(text);
  for (std::string_view line; lines.Next(line);) {
    ++lineNumber;
    // Must be the first test: within the 25 rows, an empty line is a row of spaces and "#" can be
    // a key, where elsewhere they are skipped.
    if (section == Section::Grid && row < kScreenRows) {
      ReadGridRow(line, lineNumber, ++row, legend, image);
    } else if (line == "[legend]" && section == Section::Before) {
      section = Section::Legend;
    } else if (line == "[grid]" && section == Section::Legend) {
      // The markers must match exactly; with a trailing space, "[grid] " would be read as a legend
      // entry and refused.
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
  // Also catches a text without a grid or one that is empty, which both report 0 rows.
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

PictureTextError::PictureTextError(Source where, int lineNumber, int columnNumber,
                                   const std::string& why)
    : std::runtime_error(Describe(where, lineNumber, columnNumber, why)),
      source(where),
      line(lineNumber),
      column(columnNumber),
      reason(why) {}

// Control characters stand for no cell: a source writes the glyphs of codes
// 0x01-0x1F and 0x7F.
int PcCodeOfCodePoint(char32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F) {
    return -1;
  }
  // A code point without a PC counterpart also gives -1, so callers need just one test for a
  // negative result.
  const auto code = UnicodeToPcCharacter(codePoint);
  return code ? int{*code} : -1;
}

ByteString ScreenImageFromText(std::string_view characters, std::string_view colours) {
  ByteString image;
  // The image must have its full size before the readers run, because they assign to bytes by
  // index and do not append.
  for (int cell = 0; cell < kScreenCells; ++cell) {
    image += ' ';   // a short line's blanks
    image += '\0';  // every attribute comes from the grid
  }
  ReadCharacters(characters, image);
  ReadColours(colours, image);
  // The header goes in front last, so the cell offsets above count from 0; the result is 7 + 4000
  // = 4007 bytes.
  return ByteString(kHeader.begin(), kHeader.end()) + image;
}

}  // namespace velqua
