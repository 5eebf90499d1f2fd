#include "tools/ansi_art_writer.h"

#include <string>

#include "tools/ansi_art_reader.h"

namespace velqua {

namespace {

constexpr std::uint8_t kReaderAttribute = 0x07;  // where every reader starts
constexpr Cell kUntouched{32, kReaderAttribute};  // a cell the reader never wrote

// The SGR sequence that turns the pen from one attribute into the other,
// empty when they are the same. Bright and blink can only be switched off by
// a reset, which SGR 22 and 25 would do too, but old readers lack those.
std::string SgrChange(std::uint8_t from, std::uint8_t to) {
  if (from == to) {
    return {};
  }
  const bool bright = (to & 0x08) != 0, blink = (to & 0x80) != 0;
  const bool reset = ((from & 0x08) != 0 && !bright) || ((from & 0x80) != 0 && !blink);
  if (reset) {
    from = kReaderAttribute;
  }
  std::string codes = reset ? "0" : "";
  const auto add = [&codes](const std::string& code) {
    codes += codes.empty() ? code : ";" + code;
  };
  if (bright && (from & 0x08) == 0) {
    add("1");
  }
  if (blink && (from & 0x80) == 0) {
    add("5");
  }
  if ((to & 0x07) != (from & 0x07)) {
    add(std::to_string(30 + kAnsiColourOfPc[to & 0x07]));
  }
  if ((to & 0x70) != (from & 0x70)) {
    add(std::to_string(40 + kAnsiColourOfPc[(to >> 4) & 0x07]));
  }
  return "\x1b[" + codes + "m";
}

// The last column (0-based) a row must write, -1 for none: cells the reader
// would leave untouched at the end of a row are left out.
int LastColumnToWrite(const CellGrid& cells, int row) {
  for (int column = kScreenColumns - 1; column >= 0; column--) {
    if (cells[static_cast<std::size_t>(CellIndex(row + 1, column + 1))] != kUntouched) {
      return column;
    }
  }
  return -1;
}

}  // namespace

bool ArtCarries(std::uint8_t character) {
  return character != 9 && character != 10 && character != 13 && character != 26 &&
         character != 27;
}

WrittenArt WriteAnsiArt(const CellGrid& cells, ArtCharacters characters) {
  WrittenArt art;
  std::string& text = art.text;
  text = "\x1b[0m";
  std::uint8_t pen = kReaderAttribute;
  bool previousRowFull = false;
  for (int row = 0; row < kScreenRows; row++) {
    int last = LastColumnToWrite(cells, row);
    if (previousRowFull && last < 0) {
      // After a full row the cursor waits to wrap (or, in readers that wrap
      // at once, already stands on this row): a character puts both on this
      // row, where a line end would not.
      last = 0;
    }
    for (int column = 0; column <= last; column++) {
      const Cell cell = cells[static_cast<std::size_t>(CellIndex(row + 1, column + 1))];
      text += SgrChange(pen, cell.attribute);
      pen = cell.attribute;
      if (characters == ArtCharacters::Utf8) {
        text += static_cast<char>(cell.character);
      } else if (ArtCarries(cell.character)) {
        text += static_cast<char>(cell.character);
      } else {
        text += ' ';
        art.blanked.push_back({row + 1, column + 1});
      }
    }
    previousRowFull = last == kScreenColumns - 1;
    if (!previousRowFull && row < kScreenRows - 1) {
      text += "\r\n";
    }
  }
  text += "\x1b[0m\r\n";
  return art;
}

}  // namespace velqua
