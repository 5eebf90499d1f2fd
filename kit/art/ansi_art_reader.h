// ANSI art as art editors save it: bytes of the PC character set with
// ECMA-48 colour and cursor sequences, read onto the 80 x 25 colour text
// screen.
//
// What the reader acts on: ESC (27) sequences, CR (13), LF (10, also a
// carriage return), TAB (9, to the next multiple of 8 columns) and the
// end-of-file byte 26. Every other byte, 0-8, 11, 12 and 14-31 included, is
// a character of the PC set.
//
// Where a character written in column 80 leaves the cursor depends on the
// world the art was made in. Art of the PC's (read in the PC set, with a
// SAUCE record, CR LF line ends or bytes above 127) was drawn in editors
// that move the cursor to the start of the next row at once, as the PC's
// console and ansilove do: a line end or a cursor move there acts from the
// next row. Art made for terminals (read as UTF-8, or ASCII with LF line
// ends, as chafa, toilet and img2txt write it) leaves the wrap pending, as
// terminals do: the next character goes to the next row, while a line end
// or a cursor move there does not add an empty row.
//
// Colours: SGR 0, 1 (bright foreground), 5 (blink), 7 (reverse), 22, 25, 27,
// 30-37, 39, 40-47, 49, 90-97, 100-107. The display memory of a PC text
// screen has one bit for blink and bright background together (bit 7 of the
// attribute; the adapter's blink switch decides which it shows), so a bright
// background (SGR 100-107, or SGR 5 in iCE-colour art) is stored as
// background 0-7 with bit 7 set: the same byte the art's own screen held.
// The show draws bit 7 as blink. SGR 38 and 48 with 5;N (xterm's 256
// colours) or 2;R;G;B (truecolour) take the nearest of the 16 PC colours,
// a bright background again as bit 7.
//
// The characters are the PC character set or UTF-8 (what `scr to-ans
// --utf8` and terminals write, the PC glyphs standing for their codes):
// found by the content unless the caller says which. Art whose bytes above
// 127 all form UTF-8 is read as UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/byte_string.h"
#include "kit/art/sauce_record.h"
#include "platform/cells.h"

namespace velqua {

// Something in the art that the screen cannot hold, at a byte offset of
// the file.
struct ArtNote {
  std::size_t offset = 0;
  std::string text;
};

enum class ArtEncoding { Detect, PcCharacterSet, Utf8 };

// Of the notes, the first are kept with their text and the rest counted: a
// hostile file can hold one in every byte or two. As many as a command
// prints.
inline constexpr std::size_t kArtNotesKept = 20;

struct AnsiArt {
  CellGrid cells;  // rows beyond 25 are not kept
  int rows = 0;    // rows the art writes, also beyond 25
  std::optional<SauceRecord> sauce;
  int brightBackgroundCells = 0;  // cells stored with bit 7 for a bright background
  std::vector<ArtNote> notes;     // sequences ignored, characters the set lacks
  std::size_t notesNotKept = 0;   // notes beyond the first kArtNotesKept
  bool utf8 = false;              // read as UTF-8
  bool wrapsAtOnce = false;       // placed as the PC's art is (above)
  int mappedColours = 0;          // 256-colour and truecolour SGRs brought down to 16
};

AnsiArt ReadAnsiArt(ByteView file, ArtEncoding encoding = ArtEncoding::Detect);

// Whether art read in the PC set is the PC's (its wrap at once): a SAUCE
// record, a CR LF line end or a byte above 127.
bool ArtOfThePc(ByteView content, bool sauce);

// Whether the bytes above 127 of the content all form UTF-8 (and there are some).
bool LooksLikeUtf8(ByteView content);

// The palette order of ANSI colours 0-7 and PC colours 0-7 differ (ANSI 1 is
// red, PC 1 is blue); the mapping is its own inverse.
inline constexpr int kAnsiColourOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace velqua
