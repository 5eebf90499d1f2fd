#include "kit/art/ansi_art_writer.h"

#include <string>

#include "kit/art/ansi_art_reader.h"
#include "platform/terminal/pc_charset.h"

namespace velqua {

namespace {

constexpr std::uint8_t kReaderAttribute = 0x07;   // where every reader starts
constexpr Cell kUntouched{32, kReaderAttribute};  // a cell the reader never wrote

std::string Sgr(const std::string& codes) {
  return codes.empty() ? "" : "\x1b[" + codes + "m";
}

void AddCode(std::string& codes, int code) {
  codes += (codes.empty() ? "" : ";") + std::to_string(code);
}

// The SGR sequence that turns the pen from one attribute into the other,
// empty when they are the same, for art readers: bright as SGR 1, and a
// reset to switch bright or blink off, as old readers lack SGR 22 and 25.
std::string ArtSgrChange(std::uint8_t from, std::uint8_t to) {
  const bool bright = (to & 0x08) != 0, blink = (to & 0x80) != 0;
  const bool reset = ((from & 0x08) != 0 && !bright) || ((from & 0x80) != 0 && !blink);
  std::string codes = reset ? "0" : "";
  if (reset) {
    from = kReaderAttribute;
  }
  if (bright && (from & 0x08) == 0) {
    AddCode(codes, 1);
  }
  if (blink && (from & 0x80) == 0) {
    AddCode(codes, 5);
  }
  if ((to & 0x07) != (from & 0x07)) {
    AddCode(codes, 30 + kAnsiColourOfPc[to & 0x07]);
  }
  if ((to & 0x70) != (from & 0x70)) {
    AddCode(codes, 40 + kAnsiColourOfPc[(to >> 4) & 0x07]);
  }
  return Sgr(codes);
}

// The same for terminals, whose bold need not brighten: foregrounds 8-15 as
// SGR 90-97.
std::string TerminalSgrChange(std::uint8_t from, std::uint8_t to) {
  std::string codes;
  if ((to & 0x0F) != (from & 0x0F)) {
    AddCode(codes, ((to & 0x08) != 0 ? 90 : 30) + kAnsiColourOfPc[to & 0x07]);
  }
  if ((to & 0x70) != (from & 0x70)) {
    AddCode(codes, 40 + kAnsiColourOfPc[(to >> 4) & 0x07]);
  }
  if ((to & 0x80) != (from & 0x80)) {
    AddCode(codes, (to & 0x80) != 0 ? 5 : 25);
  }
  return Sgr(codes);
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
  return character != 9 && character != 10 && character != 13 && character != 26 && character != 27;
}

WrittenArt WriteAnsiArt(const CellGrid& cells, ArtCharacters characters) {
  WrittenArt art;
  std::string& text = art.text;
  text = "\x1b[0m";
  std::uint8_t pen = kReaderAttribute;
  bool previousRowFull = false;
  // A terminal may be wider than 80 columns: every row ends with a line end,
  // LF alone, the line end of art made for terminals, which readers place
  // as a terminal does (kit/art/ansi_art_reader.h) also when every character
  // is ASCII.
  const bool terminal = characters == ArtCharacters::Utf8;
  const char* const lineEnd = terminal ? "\n" : "\r\n";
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
      text += terminal ? TerminalSgrChange(pen, cell.attribute) : ArtSgrChange(pen, cell.attribute);
      pen = cell.attribute;
      if (terminal) {
        // 0xFF as the no-break space it is, not the display's plain blank,
        // so that the art reads back into the same character.
        AppendUtf8(text, cell.character == 0xFF ? U'\u00A0' : PcCharacterToUnicode(cell.character));
      } else if (ArtCarries(cell.character)) {
        text += static_cast<char>(cell.character);
      } else {
        text += ' ';
        art.blanked.push_back({row + 1, column + 1});
      }
    }
    previousRowFull = last == kScreenColumns - 1 && !terminal;
    if (terminal && pen != kReaderAttribute) {
      // A terminal that scrolls on the line end fills the new row in the
      // pen's background.
      text += "\x1b[0m";
      pen = kReaderAttribute;
    }
    if (!previousRowFull && row < kScreenRows - 1) {
      text += lineEnd;
    }
  }
  text += "\x1b[0m";
  text += lineEnd;
  return art;
}

}  // namespace velqua
