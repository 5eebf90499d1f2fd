/*
 * Turns what was found while reading ANSI art, and while looking over the cells made from it, into
 * lines of warning text. ArtWarnings works from the counts and notes the reader left in AnsiArt,
 * while MadePictureWarnings needs only the finished cells and the input bytes. Neither keeps
 * state, so a caller can join the two lists in either order.
 */
#include "kit/picture/art_warnings.h"

#include "kit/picture/picture_report.h"

namespace velqua {

namespace {

std::string Counted(std::size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace

std::string BrightBackgroundWarning(const std::string& name, int cells) {
  return name + ": " + Counted(static_cast<std::size_t>(cells), "cell") +
         " with a bright background, which the text screen holds as background 0-7 with "
         "bit 7 set; the show draws them blinking";
}

// The reader's notes come first, in their own order, then at most one line for each condition on
// the whole art.
std::vector<std::string> ArtWarnings(const std::string& name, const AnsiArt& art) {
  std::vector<std::string> warnings;
  for (const ArtNote& note : art.notes) {
    warnings.push_back(name + ": offset " + std::to_string(note.offset) + ": " + note.text);
  }
  if (art.rows > kScreenRows) {
    warnings.push_back(name + ": the art is " + std::to_string(art.rows) +
                       " rows tall; only its first 25 rows are kept");
  }
  // A width of 0 gives no warning, nor does a record for something other than character art.
  if (art.sauce && art.sauce->CharacterArt() && art.sauce->width != 0 &&
      art.sauce->width != kScreenColumns) {
    warnings.push_back(name + ": the SAUCE record gives " + std::to_string(art.sauce->width) +
                       " columns; the art is read on 80 columns");
  }
  if (art.mappedColours > 0) {
    warnings.push_back(
        name + ": " +
        Counted(static_cast<std::size_t>(art.mappedColours), "256-colour or truecolour SGR") +
        " brought down to the nearest of the 16 PC colours");
  }
  if (art.brightBackgroundCells > 0) {
    warnings.push_back(BrightBackgroundWarning(name, art.brightBackgroundCells));
  }
  return warnings;
}

// The input serves only for the test of emptiness; the other lines come from FigureWarnings on the
// cells.
std::vector<std::string> MadePictureWarnings(const std::string& name, ByteView input,
                                             const CellGrid& cells) {
  std::vector<std::string> warnings;
  if (input.empty()) {
    warnings.push_back(name + ": the file is empty; the picture is blank");
  }
  for (std::string& warning : FigureWarnings(name, cells)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

}  // namespace velqua
