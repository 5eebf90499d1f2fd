// The picture commands: scr from-ans, from-xbin, from-bin, from-text, to-ans,
// show, info.
#include <unistd.h>

#include <string>
#include <vector>

#include "console/error_messages.h"
#include "kit/art/ansi_art_writer.h"
#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/cli/terminal_preview.h"
#include "kit/files/input_files.h"
#include "kit/kit_error.h"
#include "kit/picture/picture_reading.h"
#include "kit/picture/picture_text.h"

namespace velqua {

namespace {

constexpr std::size_t kBlankedListed = 8;
// As wide as a SAUCE record can say (its file type is half the width).
constexpr int kLargestBinWidth = 510;

// A converter's picture: the warnings about the art and about the picture
// made (what `scr info` would say of it), then the file.
int WritePicture(const CommandArguments& arguments, PictureUse use, const ArtChoices& choices,
                 KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const PictureReading picture = ReadPicture(in, ReadFileBytes(in), use, choices);
  PrintWarnings(io, AllWarnings(picture), picture.artNotesNotListed);
  WriteOutputFile(arguments.operands[1], picture.screenImage, BinaryOutput(arguments));
  return 0;
}

std::string CellList(const std::vector<CellPosition>& cells) {
  std::string text;
  for (std::size_t i = 0; i < cells.size() && i < kBlankedListed; i++) {
    text +=
        (i == 0 ? "" : ", ") + std::to_string(cells[i].row) + "," + std::to_string(cells[i].column);
  }
  if (cells.size() > kBlankedListed) {
    text += " and " + std::to_string(cells.size() - kBlankedListed) + " more";
  }
  return text;
}

}  // namespace

PictureReading ReadPictureToDraw(const std::string& name, PictureUse use, KitStreams& io) {
  PictureReading picture = ReadPicture(name, ReadFileBytes(name), use);
  RequireHeader(name, picture);
  std::vector<std::string> warnings = picture.artNotes;
  if (picture.loaded.errorCode != 0) {
    for (const std::string& warning : ScreenWarnings(picture)) {
      warnings.push_back(warning);
    }
  }
  PrintWarnings(io, warnings, picture.artNotesNotListed);
  return picture;
}

int RunScrFromAns(const CommandArguments& arguments, KitStreams& io) {
  if (arguments.Has("--utf8") && arguments.Has("--cp437")) {
    throw UsageError("scr from-ans: --utf8 and --cp437 exclude each other");
  }
  const ArtEncoding encoding = arguments.Has("--utf8")    ? ArtEncoding::Utf8
                               : arguments.Has("--cp437") ? ArtEncoding::PcCharacterSet
                                                          : ArtEncoding::Detect;
  return WritePicture(arguments, PictureUse::AnsiArt, {encoding, std::nullopt}, io);
}

int RunScrFromXBin(const CommandArguments& arguments, KitStreams& io) {
  return WritePicture(arguments, PictureUse::XBin, {}, io);
}

int RunScrFromBin(const CommandArguments& arguments, KitStreams& io) {
  std::optional<int> width;
  if (arguments.Has("--width")) {
    width = NumberOption(arguments, "--width", 1, kLargestBinWidth, 0);
  }
  return WritePicture(arguments, PictureUse::BinaryText, {ArtEncoding::Detect, width}, io);
}

int RunScrToAns(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const CellGrid cells = ReadPictureToDraw(in, PictureUse::ScreenImage, io).loaded.cells;
  const auto characters =
      arguments.Has("--utf8") ? ArtCharacters::Utf8 : ArtCharacters::PcCharacterSet;
  if (characters == ArtCharacters::PcCharacterSet && !arguments.Has("--force") &&
      io.outDescriptor >= 0 && ::isatty(io.outDescriptor) != 0) {
    throw KitFailure(
        "standard output: cannot write: it is a terminal, and the PC character set holds "
        "bytes a terminal acts on (--utf8 writes the art for a terminal, --force as it is)");
  }
  const WrittenArt art = WriteAnsiArt(cells, characters);
  io.out << art.text;
  if (!art.blanked.empty()) {
    PrintWarnings(io, {in + ": " + Count(art.blanked.size(), "cell") +
                       " with a character that ANSI readers act on (9, 10, 13, 26 or "
                       "27), written as blanks: " +
                       CellList(art.blanked)});
  }
  return 0;
}

int RunScrInfo(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const ByteString file = ReadFileBytes(in);
  const PictureReading picture = ReadPicture(in, file, PictureUse::ScreenImage);
  const PictureReport report = DescribePicture(in, file, picture.loaded);
  io.out << report.text;
  PrintWarnings(io, report.warnings);
  return 0;
}

int RunScrFromText(const CommandArguments& arguments, KitStreams& io) {
  const std::string& charactersName = arguments.operands[0];
  const std::string& coloursName = arguments.operands[1];
  ByteString image;
  try {
    image = ScreenImageFromText(ReadFileBytes(charactersName), ReadFileBytes(coloursName));
  } catch (const PictureTextError& error) {
    const bool characters = error.source == PictureTextError::Source::Characters;
    std::string where = characters ? charactersName : coloursName;
    if (error.line > 0) {
      where += ": line " + std::to_string(error.line);
    }
    if (error.column > 0) {
      where += ", column " + std::to_string(error.column);
    }
    throw KitFailure(where + ": " + error.reason);
  }
  PrintWarnings(io, FigureWarnings(charactersName, LoadPicture(image).cells));
  WriteOutputFile(arguments.operands[2], image, BinaryOutput(arguments));
  return 0;
}

int RunScrShow(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const PictureReading picture = ReadPicture(in, ReadFileBytes(in), PictureUse::ScreenImage);
  RequireHeader(in, picture);
  PrintWarnings(io, ScreenWarnings(picture));
  const std::optional<int> errorCode = ShowOnTerminal(picture.screenImage);
  if (!errorCode) {
    throw KitFailure(
        "scr show: no terminal to draw on (no controlling terminal, and standard input and "
        "output are on no terminal, or on one that another session controls)");
  }
  if (*errorCode != 0) {
    throw KitFailure(in + ": the show's loader ends with error " + std::to_string(*errorCode) +
                     ", " + std::string(ErrorText(*errorCode)));
  }
  return 0;
}

}  // namespace velqua
