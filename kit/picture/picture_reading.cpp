/*
 * Reads a picture file into one PictureReading, whatever its form. ReadPicture finds the kind,
 * checks it against the use the caller names, and throws PictureRefusal when they don't fit. Art
 * is converted to cells and then to a screen image file, while a screen image is taken as it is.
 * Both paths then go through the same loading and figure search, so later steps need not know
 * where the picture came from. The warnings stay in separate lists, which AllWarnings and
 * ScreenWarnings join.
 */
#include "kit/picture/picture_reading.h"

#include <utility>

#include "kit/art/binary_text_reader.h"
#include "kit/art/xbin_reader.h"

namespace velqua {

namespace {

std::string CountOf(std::size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string BrightBackgroundWarning(const std::string& name, int cells) {
  return name + ": " + CountOf(static_cast<std::size_t>(cells), "cell") +
         " with a bright background, which the text screen holds as background 0-7 with "
         "bit 7 set; the show draws them blinking";
}

// The common result of the art readers, so that ReadPicture handles every art form alike. The
// count notListed stands for notes the reader dropped, which have no text here.
struct MadeArt {
  CellGrid cells;
  std::vector<std::string> notes;
  std::size_t notListed = 0;
  std::vector<std::string> warnings;
};

MadeArt FromAnsiArt(const std::string& name, ByteView file, ArtEncoding encoding) {
  const AnsiArt art = ReadAnsiArt(file, encoding);
  MadeArt made{art.cells, {}, art.notesNotKept, {}};
  for (const ArtNote& note : art.notes) {
    made.notes.push_back(name + ": offset " + std::to_string(note.offset) + ": " + note.text);
  }
  if (art.rows > kScreenRows) {
    made.warnings.push_back(name + ": the art is " + std::to_string(art.rows) +
                            " rows tall; only its first 25 rows are kept");
  }
  if (art.sauce && art.sauce->CharacterArt() && art.sauce->width != 0 &&
      art.sauce->width != kScreenColumns) {
    made.warnings.push_back(name + ": the SAUCE record gives " + std::to_string(art.sauce->width) +
                            " columns; the art is read on 80 columns");
  }
  if (art.mappedColours > 0) {
    made.warnings.push_back(
        name + ": " +
        CountOf(static_cast<std::size_t>(art.mappedColours), "256-colour or truecolour SGR") +
        " brought down to the nearest of the 16 PC colours");
  }
  if (art.brightBackgroundCells > 0) {
    made.warnings.push_back(BrightBackgroundWarning(name, art.brightBackgroundCells));
  }
  return made;
}

// The reader's own warnings become notes, without an offset, and none are counted as left out.
MadeArt FromCellArt(const std::string& name, const CellArt& art) {
  MadeArt made{art.cells, {}, 0, {}};
  for (const std::string& warning : art.warnings) {
    made.notes.push_back(name + ": " + warning);
  }
  if (art.brightBackgroundCells > 0) {
    made.warnings.push_back(BrightBackgroundWarning(name, art.brightBackgroundCells));
  }
  return made;
}

// The kind a command reads the file as, or nothing when it refuses it.
std::optional<FileKind> KindToRead(PictureKind kind, PictureUse use) {
  // The one kind that fits each use. AnyPicture falls to ScreenImage here, but its case below
  // returns before the value is used.
  const FileKind converted = use == PictureUse::AnsiArt      ? FileKind::AnsiArt
                             : use == PictureUse::XBin       ? FileKind::XBin
                             : use == PictureUse::BinaryText ? FileKind::BinaryText
                                                             : FileKind::ScreenImage;
  switch (use) {
    case PictureUse::AnyPicture:
      if (kind.kind == FileKind::Empty || kind.kind == FileKind::Other) {
        return std::nullopt;
      }
      // Text has no reader of its own, so it goes on as ANSI art.
      return kind.kind == FileKind::Text ? FileKind::AnsiArt : kind.kind;
    case PictureUse::ScreenImage:
      break;
    case PictureUse::AnsiArt:
    case PictureUse::BinaryText:
      // A guess never overrules the command: zero bytes, guessed as Other, are still read as BIN
      // when BIN is asked for. A mark or name does overrule it, so an unmarked file named X.SCR is
      // refused as ANSI art.
      if (kind.kind == FileKind::Empty || kind.evidence == KindEvidence::Guess) {
        return converted;
      }
      break;
    case PictureUse::XBin:
      break;
  }
  // Screen images and XBin need an exact match, and so a mark or a fitting name, since guessing
  // yields neither kind.
  return kind.kind == converted ? std::optional(converted) : std::nullopt;
}

// What each use reads, in the order of PictureUse.
constexpr const char* kWhatUseReads[] = {
    "a picture the kit reads (a screen image file, ANSI art, XBin or BIN)", "a screen image file",
    "ANSI art", "an XBin file", "BIN art"};

// Expects a kind that KindToRead has let through and that is not ScreenImage; whatever is not XBin
// or BIN goes to the ANSI reader.
MadeArt MakeArt(const std::string& name, ByteView file, FileKind kind, const ArtChoices& choices) {
  MadeArt made;
  if (kind == FileKind::XBin) {
    made = FromCellArt(name, ReadXBin(name, file));
  } else if (kind == FileKind::BinaryText) {
    made = FromCellArt(name, ReadBinaryText(file, choices.binWidth));
  } else {
    made = FromAnsiArt(name, file, choices.encoding);
  }
  // Reached only when ANSI art or BIN was asked for, as the other uses refuse an empty file.
  if (file.empty()) {
    made.warnings.push_back(name + ": the file is empty; the picture is blank");
  }
  return made;
}

}  // namespace

// The base is built first and copies the reason into its message; only then is the string moved
// into why. Moving it earlier would leave the message without its reason.
PictureRefusal::PictureRefusal(const std::string& name, const std::string& wanted,
                               std::string reason)
    : KitFailure(name + ": not " + wanted + ": " + reason), why(std::move(reason)) {}

PictureReading ReadPicture(const std::string& name, ByteView file, PictureUse use,
                           const ArtChoices& choices) {
  PictureReading picture;
  picture.kind = KindOfPicture(name, file);
  // Plain text in notes.txt, for example, is guessed as Text: AnyPicture reads it as ANSI art,
  // while ScreenImage refuses it with "it looks like text" as the reason.
  const std::optional<FileKind> readAs = KindToRead(picture.kind, use);
  if (!readAs) {
    throw PictureRefusal(name, kWhatUseReads[static_cast<std::size_t>(use)],
                         DescribeKind(picture.kind.kind, file));
  }
  if (*readAs == FileKind::ScreenImage) {
    picture.screenImage = ByteString(file);
  } else {
    MadeArt made = MakeArt(name, file, *readAs, choices);
    picture.screenImage = MakeScreenImage(made.cells);
    picture.artNotes = std::move(made.notes);
    picture.artNotesNotListed = made.notListed;
    picture.artWarnings = std::move(made.warnings);
  }
  // Converted art is loaded back from the bytes just made instead of reusing made.cells, so the
  // figures and warnings describe the file that is handed over.
  picture.loaded = LoadPicture(picture.screenImage);
  picture.figures = FindFigures(picture.loaded.cells);
  picture.loadWarnings = LoadWarnings(name, picture.screenImage, picture.loaded);
  picture.figureWarnings = FigureWarnings(name, picture.loaded.cells, picture.figures);
  return picture;
}

// Art notes come first, then art warnings, then those on the screen image. The number in
// artNotesNotListed adds no line, so a caller that wants it shown must do so itself.
std::vector<std::string> AllWarnings(const PictureReading& picture) {
  std::vector<std::string> warnings = picture.artNotes;
  warnings.insert(warnings.end(), picture.artWarnings.begin(), picture.artWarnings.end());
  for (std::string& warning : ScreenWarnings(picture)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

std::vector<std::string> ScreenWarnings(const PictureReading& picture) {
  std::vector<std::string> warnings = picture.loadWarnings;
  warnings.insert(warnings.end(), picture.figureWarnings.begin(), picture.figureWarnings.end());
  return warnings;
}

// A separate check for callers that depend on the header, since ReadPicture returns a picture
// without testing for one.
void RequireHeader(const std::string& name, const PictureReading& picture) {
  if (!picture.loaded.header) {
    throw KitFailure(ShortHeaderFailure(name, picture.screenImage.size()));
  }
}

}  // namespace velqua
