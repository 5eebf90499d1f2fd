/*
 * Turns the bytes of a piece of ANSI art into a grid of character and attribute cells, with notes
 * on what could not be carried over. The entry point at the end cuts off a SAUCE record, settles
 * encoding and wrapping, and then runs a single-use reader over what is left. The reader's main
 * loop passes each byte position to a handler that returns the position to go on from; handlers
 * change a shared cursor and pen, and characters and erasures meet in one store step that drops
 * rows below the screen. Colour sequences only change the pen, which is folded into an attribute
 * byte when a cell is written.
 */
#include "kit/art/ansi_art_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "kit/art/pc_palette.h"
#include "kit/art/utf8_decoding.h"
#include "platform/terminal/pc_charset.h"

namespace velqua {

namespace {

constexpr std::uint8_t kTab = 9, kLineFeed = 10, kReturn = 13, kEndOfFile = 26, kEscape = 27;

// A cursor move far below the screen is kept as a large row, never beyond
// this, so that the height of the art stays a small number.
constexpr int kRowLimit = 1'000'000;
// Parameters of one sequence kept; the rest are ignored (terminals keep
// some 16 to 32), and so is the bytes' length of a sequence quoted in a note.
constexpr std::size_t kParamsKept = 32;
constexpr std::size_t kQuotedBytes = 40;

// Brightness is held in separate flags because bold and the bright colour codes are switched off
// by different codes. Attribute() merges them, so ESC[1;31m gives foreground 4 with bold, stored
// as 4 | 8 = 12.
struct Pen {
  int foreground = 7;  // PC colours 0-7; brightness apart
  int background = 0;
  bool bold = false;
  bool brightForeground = false;
  bool brightBackground = false;
  bool blink = false;
  bool reverse = false;
};

// The column stays within 0-79. wrapPending is set only after a character in column 79, when the
// art does not wrap at once; the cursor then still stands on that column.
struct Position {
  int row = 0;  // 0-based; may lie below the 25 rows kept
  int column = 0;
  bool wrapPending = false;
};

// One parsed control sequence: ESC [ private? params final.
struct Sequence {
  char privateMarker = 0;
  std::vector<int> params;  // -1: omitted
  char final = 0;
  int Param(std::size_t i, int omitted) const {
    return i < params.size() && params[i] >= 0 ? params[i] : omitted;
  }
};

// Makes raw bytes printable for a note: ESC [ 5 z reads "ESC[5z" and a byte 9B reads "\x9B". Dots
// show that bytes were cut off.
std::string Describe(ByteView whole) {
  const ByteView bytes = whole.substr(0, kQuotedBytes);
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kEscape) {
      text += "ESC";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  if (bytes.size() < whole.size()) {
    text += "...";
  }
  return text;
}

// The length of the UTF-8 sequence at i and its code point, or 0 for bytes
// that are no UTF-8.
std::size_t DecodeUtf8(ByteView bytes, std::size_t i, char32_t& codePoint) {
  ByteView rest = bytes.substr(i);
  const std::optional<char32_t> code = TakeCodePoint(rest);
  if (!code) {
    return 0;
  }
  codePoint = *code;
  // TakeCodePoint has shortened rest from the front, so the length is what is missing from it.
  return bytes.size() - i - rest.size();
}

class Reader {
 public:
  // The encoding and wrap flags are copied out of art here, so they must be set before the reader
  // is built.
  Reader(ByteView content, bool iceColours, AnsiArt& art)
      : content_(content),
        ice_(iceColours),
        utf8_(art.utf8),
        wrapAtOnce_(art.wrapsAtOnce),
        art_(art) {}

  void Run() {
    std::size_t i = 0;
    while (i < content_.size()) {
      const auto byte = static_cast<std::uint8_t>(content_[i]);
      // Byte 26 inside a control sequence ends up here too: ControlSequence gives the byte back
      // unread.
      if (byte == kEndOfFile) {
        break;
      }
      if (byte == kEscape) {
        i = Escape(i);
      } else if (utf8_ && byte >= 0x80) {
        i = Utf8Character(i);
      } else {
        i = Plain(byte, i);
      }
    }
    // Counted from the final state rather than while storing, so a cell that is written over
    // counts once or not at all.
    for (int k = 0; k < kScreenCells; k++) {
      art_.brightBackgroundCells += bright_[static_cast<std::size_t>(k)] ? 1 : 0;
    }
  }

 private:
  std::size_t Utf8Character(std::size_t i) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(content_, i, codePoint);
    if (length == 0) {
      Note(i, [&] {
        return "byte " + Describe(content_.substr(i, 1)) + " is no UTF-8; read as \"?\"";
      });
      // One question mark stands for one bad byte, and decoding starts afresh at the next.
      Put('?');
      return i + 1;
    }
    const auto code = UnicodeToPcCharacter(codePoint);
    if (!code) {
      Note(i, [&] {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
        return std::string(name) + " is no character of the PC set; read as \"?\"";
      });
    }
    // Goes to Put and not Plain: a glyph whose PC code is, say, 10 must be drawn, not act as a
    // line feed.
    Put(code ? *code : static_cast<std::uint8_t>('?'));
    return i + length;
  }

  std::size_t Plain(std::uint8_t byte, std::size_t i) {
    if (byte == kReturn) {
      at_.column = 0;
      at_.wrapPending = false;
    } else if (byte == kLineFeed) {
      // MoveTo drops a pending wrap, so a line end after a full row 0 leads to row 1. With
      // wrapping at once the cursor is already on row 1, and the same line end leads to row 2.
      MoveTo(at_.row + 1, 0);
    } else if (byte == kTab) {
      // Column 10 goes to 16; from column 75 the result 80 is clamped to 79, so a tab never leaves
      // its row.
      MoveTo(at_.row, (at_.column / 8 + 1) * 8);
    } else {
      Put(byte);
    }
    return i + 1;
  }

  void Put(std::uint8_t character) {
    if (at_.wrapPending) {
      MoveTo(at_.row + 1, 0);
    }
    bool bright = false;
    const std::uint8_t attribute = Attribute(bright);
    Store(at_.row, at_.column, Cell{character, attribute}, bright);
    // Only written characters raise the height; cursor moves, erasures and a closing line end do
    // not. Rows that Store drops are counted as well.
    art_.rows = std::max(art_.rows, at_.row + 1);
    if (at_.column == kScreenColumns - 1 && wrapAtOnce_) {
      MoveTo(at_.row + 1, 0);
    } else if (at_.column == kScreenColumns - 1) {
      at_.wrapPending = true;
    } else {
      at_.column++;
    }
  }

  // Takes 0-based positions, while CellIndex wants them from 1. The cell and its bright flag
  // change together, which keeps the final count right.
  void Store(int row, int column, Cell cell, bool bright) {
    if (row < kScreenRows) {
      const auto k = static_cast<std::size_t>(CellIndex(row + 1, column + 1));
      art_.cells[k] = cell;
      bright_[k] = bright;
    }
  }

  // Cursor moves go through here to keep the position in range, and each one cancels a pending
  // wrap.
  void MoveTo(int row, int column) {
    at_.row = std::clamp(row, 0, kRowLimit);
    at_.column = std::clamp(column, 0, kScreenColumns - 1);
    at_.wrapPending = false;
  }

  // The attribute byte of the pen; bright tells whether bit 7 stands for a
  // bright background rather than blink.
  std::uint8_t Attribute(bool& bright) const {
    int foreground = pen_.foreground | (pen_.bold || pen_.brightForeground ? 8 : 0);
    int background = pen_.background | (pen_.brightBackground || (ice_ && pen_.blink) ? 8 : 0);
    // Swapped with their brightness bits: bold grey on black (15 on 0) becomes 0 on 15, which is
    // stored as F0h with bright set.
    if (pen_.reverse) {
      std::swap(foreground, background);
    }
    // In iCE-colour art the blink flag has already brightened the background above, so it must not
    // count as blink too.
    const bool blink = !ice_ && pen_.blink;
    bright = background >= 8;
    return static_cast<std::uint8_t>(foreground | (background & 7) << 4 |
                                     (bright || blink ? 0x80 : 0));
  }

  std::size_t Escape(std::size_t i) {
    if (i + 1 >= content_.size()) {
      Note(i, [&] { return "ESC at the end of the art ignored"; });
      return i + 1;
    }
    const char next = content_[i + 1];
    if (next == '[') {
      return ControlSequence(i);
    }
    if (next == '7') {
      // ESC 7 and ESC 8 carry the pen along with the cursor, while ESC[s and ESC[u carry the
      // cursor alone; both pairs share the same saved position. A restore without a save gives the
      // top left corner.
      saved_ = at_;
      savedPen_ = pen_;
    } else if (next == '8') {
      at_ = saved_;
      pen_ = savedPen_;
    } else {
      Note(i, [&] { return "sequence " + Describe(content_.substr(i, 2)) + " ignored"; });
    }
    return i + 2;
  }

  // Collects parameters up to a final byte (40h-7Eh) and then acts on them. It returns the
  // position after the sequence, or that of the byte that broke it off.
  std::size_t ControlSequence(std::size_t start) {
    Sequence sequence;
    std::size_t i = start + 2;
    if (i < content_.size() && std::string_view("<=>?").find(content_[i]) != std::string::npos) {
      sequence.privateMarker = content_[i++];
    }
    int value = -1;
    for (; i < content_.size(); i++) {
      const char c = content_[i];
      if (c >= '0' && c <= '9') {
        // The first digit turns the -1 for "omitted" into a number. The cap keeps long digit runs
        // from overflowing and leaves room for adding the value to a row.
        value = std::min(std::max(value, 0) * 10 + (c - '0'), 65535);
      } else if (c == ';' || c == ':') {
        Keep(sequence, value);
        value = -1;
      } else if (c >= 0x20 && c <= 0x3F) {
        // other parameter or intermediate bytes: kept out of the numbers
      } else if (c >= 0x40 && c <= 0x7E) {
        // The last parameter is kept even when empty, so ESC[m holds one omitted parameter, which
        // Sgr reads as 0, a reset.
        Keep(sequence, value);
        sequence.final = c;
        Act(sequence, start, i + 1);
        return i + 1;
      } else {
        Note(start, [&] {
          return "unfinished sequence " + Describe(content_.substr(start, i - start)) + " ignored";
        });
        // The offending byte is not consumed: a line feed or a new ESC in the middle of a sequence
        // still takes effect.
        return i;
      }
    }
    Note(start, [&] { return "unfinished sequence at the end of the art ignored"; });
    return i;
  }

  std::string Ignored(std::size_t start, std::size_t end) const {
    return "sequence " + Describe(content_.substr(start, end - start)) + " ignored";
  }

  static void Keep(Sequence& sequence, int value) {
    if (sequence.params.size() < kParamsKept) {
      sequence.params.push_back(value);
    }
  }

  void Act(const Sequence& s, std::size_t start, std::size_t end) {
    const bool plain = s.privateMarker == 0;
    const int n = s.Param(0, 1);
    // A private marker sends the sequence past all cases, so ESC[?5m does not touch the pen.
    switch (plain ? s.final : 0) {
      case 'H':
      case 'f':
        // Parameters count from 1: ESC[5;10H goes to row 4, column 9. A 0 becomes -1, which MoveTo
        // clamps to 0.
        MoveTo(s.Param(0, 1) - 1, s.Param(1, 1) - 1);
        return;
      case 'A':
        MoveTo(at_.row - n, at_.column);
        return;
      case 'B':
        MoveTo(at_.row + n, at_.column);
        return;
      case 'C':
        MoveTo(at_.row, at_.column + n);
        return;
      case 'D':
        MoveTo(at_.row, at_.column - n);
        return;
      case 's':
        saved_ = at_;
        return;
      case 'u':
        at_ = saved_;
        return;
      case 'm':
        Sgr(s, start);
        return;
      case 'K':
        EraseInLine(s.Param(0, 0), start, end);
        return;
      case 'J':
        EraseInDisplay(s.Param(0, 0), start, end);
        return;
      default:
        break;
    }
    if (s.final == 'h' || s.final == 'l') {
      return;  // modes (line wrap, cursor) change nothing in the picture
    }
    Note(start, [&] { return Ignored(start, end); });
  }

  void Sgr(const Sequence& s, std::size_t start) {
    for (std::size_t i = 0; i < s.params.size(); i++) {
      const int code = std::max(s.params[i], 0);
      if (code >= 30 && code <= 37) {
        // ANSI and PC order differ: code 31 is index 1, which maps to PC colour 4. Bold is left
        // alone, so it goes on brightening the new colour.
        pen_.foreground = kAnsiColourOfPc[code - 30];
        pen_.brightForeground = false;
      } else if (code >= 90 && code <= 97) {
        pen_.foreground = kAnsiColourOfPc[code - 90];
        pen_.brightForeground = true;
      } else if (code >= 40 && code <= 47) {
        pen_.background = kAnsiColourOfPc[code - 40];
        pen_.brightBackground = false;
      } else if (code >= 100 && code <= 107) {
        pen_.background = kAnsiColourOfPc[code - 100];
        pen_.brightBackground = true;
      } else if (code == 38 || code == 48) {
        // Skips the colour's own parameters, which would otherwise be read as codes: the 5 in
        // 38;5;N would switch on blink.
        i = ExtendedColour(s, i, start);
      } else if (!SgrSwitch(code)) {
        Note(start, [&] { return "SGR " + std::to_string(code) + " ignored"; });
      }
    }
  }

  // 38;5;N or 38;2;R;G;B (48 for the background) at params[i]: the nearest
  // PC colour. Returns the index of its last parameter.
  std::size_t ExtendedColour(const Sequence& s, std::size_t i, std::size_t start) {
    const int code = s.params[i];
    const int form = s.Param(i + 1, 0);
    Rgb colour;
    if (form == 5) {
      // Missing parameters count as 0, and larger values are clamped to what a byte holds.
      colour = ArtXtermColour(std::clamp(s.Param(i + 2, 0), 0, 255));
    } else if (form == 2) {
      auto level = [&](std::size_t k) {
        return static_cast<std::uint8_t>(std::clamp(s.Param(i + k, 0), 0, 255));
      };
      colour = {level(2), level(3), level(4)};
    } else {
      Note(start, [&] {
        return "colour SGR " + std::to_string(code) + ";" + std::to_string(form) + " ignored";
      });
      // The length of an unknown form cannot be told, so the rest of the sequence is given up;
      // this index ends the caller's loop.
      return s.params.size();
    }
    const int pc = NearestPcColour(colour);
    if (code == 38) {
      // The nearest colour, 0-15, is split into base colour and brightness: 12 becomes 4 and
      // bright.
      pen_.foreground = pc & 7;
      pen_.brightForeground = pc >= 8;
    } else {
      pen_.background = pc & 7;
      pen_.brightBackground = pc >= 8;
    }
    art_.mappedColours++;
    // The caller's loop steps on from here: in 38;5;196;1 index 2 is returned and the 1 is read
    // next as bold. An index past the end just ends the loop.
    return i + (form == 5 ? 2u : 4u);
  }

  // Handles the codes that take no colour number; false tells Sgr to note the code as ignored.
  bool SgrSwitch(int code) {
    switch (code) {
      case 0:
        pen_ = Pen{};
        return true;
      case 1:
        pen_.bold = true;
        return true;
      case 5:
      case 6:
        pen_.blink = true;
        return true;
      case 7:
        pen_.reverse = true;
        return true;
      case 22:
        // Brightness from codes 90-97 stays, as it belongs to the colour and not to bold.
        pen_.bold = false;
        return true;
      case 25:
        pen_.blink = false;
        return true;
      case 27:
        pen_.reverse = false;
        return true;
      case 39:
        pen_.foreground = 7;
        pen_.brightForeground = false;
        return true;
      case 49:
        pen_.background = 0;
        pen_.brightBackground = false;
        return true;
      default:
        return false;
    }
  }

  // Fills both end columns included, in the pen's current colours, so erasing under a blue
  // background leaves blue cells. The cursor stays where it is.
  void Blank(int row, int fromColumn, int toColumn) {
    bool bright = false;
    const Cell blank{32, Attribute(bright)};
    for (int column = fromColumn; column <= toColumn; column++) {
      Store(row, column, blank, bright);
    }
  }

  void EraseInLine(int mode, std::size_t start, std::size_t end) {
    if (mode == 0) {
      Blank(at_.row, at_.column, kScreenColumns - 1);
    } else if (mode == 1) {
      Blank(at_.row, 0, at_.column);
    } else if (mode == 2) {
      Blank(at_.row, 0, kScreenColumns - 1);
    } else {
      Note(start, [&] { return Ignored(start, end); });
    }
  }

  void EraseInDisplay(int mode, std::size_t start, std::size_t end) {
    if (mode != 2) {
      Note(start, [&] { return Ignored(start, end); });
      return;
    }
    // As the PC's console does it: the whole screen, the cursor home.
    for (int row = 0; row < kScreenRows; row++) {
      Blank(row, 0, kScreenColumns - 1);
    }
    MoveTo(0, 0);
  }

  // The text is made only for a note that is kept.
  template <typename Text>
  void Note(std::size_t offset, const Text& text) {
    // Offsets hold for the whole file, because the content is cut only at its end.
    if (art_.notes.size() < kArtNotesKept) {
      art_.notes.push_back({offset, std::string(text())});
    } else {
      art_.notesNotKept++;
    }
  }

  // A view, not a copy: the bytes must outlive the reader.
  ByteView content_;
  bool ice_;
  bool utf8_;
  bool wrapAtOnce_;
  AnsiArt& art_;
  Pen pen_;
  Position at_;
  Position saved_;
  Pen savedPen_;
  // Runs parallel to the cells of art_, since bit 7 alone cannot tell a bright background from
  // blink.
  std::array<bool, kScreenCells> bright_{};
};

}  // namespace

bool LooksLikeUtf8(ByteView content) {
  bool multibyte = false;
  for (std::size_t i = 0; i < content.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(content, i, codePoint);
    if (length == 0) {
      return false;
    }
    // Plain ASCII decodes too, with length 1 throughout, and must not count as evidence of UTF-8.
    multibyte = multibyte || length > 1;
    i += length;
  }
  return multibyte;
}

bool ArtOfThePc(ByteView content, bool sauce) {
  if (sauce || content.find("\r\n") != ByteView::npos) {
    return true;
  }
  return std::any_of(content.begin(), content.end(),
                     [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; });
}

AnsiArt ReadAnsiArt(ByteView file, ArtEncoding encoding) {
  AnsiArt art;
  art.sauce = FindSauce(file);
  ByteView content = file;
  if (art.sauce) {
    // Cut before the encoding is guessed, so that the record's bytes neither sway the guess nor
    // get drawn.
    content = content.substr(0, art.sauce->start);
  }
  const bool ice = art.sauce && art.sauce->CharacterArt() && art.sauce->IceColours();
  art.utf8 =
      encoding == ArtEncoding::Utf8 || (encoding == ArtEncoding::Detect && LooksLikeUtf8(content));
  // Needs art.utf8 settled first: UTF-8 art also has bytes above 127, which ArtOfThePc would take
  // as a sign of the PC.
  art.wrapsAtOnce = !art.utf8 && ArtOfThePc(content, art.sauce.has_value());
  Reader(content, ice, art).Run();
  return art;
}

}  // namespace velqua
