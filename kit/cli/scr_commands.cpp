// The picture commands: scr from-ans, from-xbin, from-bin, from-text, to-ans,
// show, info.
#include <unistd.h>

#include <string>
#include <vector>

#include "console/error_messages.h"
#include "kit/art/ansi_art_reader.h"
#include "kit/art/ansi_art_writer.h"
#include "kit/art/binary_text_reader.h"
#include "kit/art/xbin_reader.h"
#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/cli/terminal_preview.h"
#include "kit/files/input_files.h"
#include "kit/kit_error.h"
#include "kit/picture/art_warnings.h"
#include "kit/picture/file_kind.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/picture_text.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

// Blanked cells that the to-ans warning names one by one; the rest are only counted.
constexpr std::size_t kBlankedListed = 8;
// As wide as a SAUCE record can say (its file type is half the width).
constexpr int kLargestBinWidth = 510;

// Last step of from-xbin and from-bin: gathers what the reader noted, the bright backgrounds and
// what the converted cells show, then writes the image. The caller has already parsed the input,
// so a failure in the reader comes before the output is touched.
int WriteCellArt(const CommandArguments& arguments, ByteView input, const CellArt& art,
                 KitStreams& io) {
  const std::string& in = arguments.operands[0];
  std::vector<std::string> warnings;
  for (const std::string& warning : art.warnings) {
    warnings.push_back(in + ": " + warning);
  }
  if (art.brightBackgroundCells > 0) {
    warnings.push_back(BrightBackgroundWarning(in, art.brightBackgroundCells));
  }
  for (std::string& warning : MadePictureWarnings(in, input, art.cells)) {
    warnings.push_back(std::move(warning));
  }
  // Told before the write, so that the warnings are seen even when the output file fails.
  PrintWarnings(io, warnings);
  WriteOutputFile(arguments.operands[1], MakeScreenImage(art.cells), BinaryOutput(arguments));
  return 0;
}

// Positions as row,column pairs. Ten cells give the first eight, parted by commas, and then " and
// 2 more"; with exactly eight nothing is added.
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

// The picture as the show's loader leaves it; a file the loader refuses
// outright is a failure, short data a warning.
CellGrid LoadForShowing(const std::string& name, ByteView file, KitStreams& io) {
  RequireScreenImage(name, file);
  if (file.size() < kScreenImageHeaderBytes) {
    DescribePicture(name, file);  // throws the failure with its reason
  }
  const LoadedPicture picture = LoadPicture(file);
  // A load that ends in an error still hands back its cells, and the command goes on with them
  // after the warning.
  if (picture.errorCode != 0) {
    PrintWarnings(io, DescribePicture(name, file).warnings);
  }
  return picture.cells;
}

}  // namespace

int RunScrFromAns(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  if (arguments.Has("--utf8") && arguments.Has("--cp437")) {
    throw UsageError("scr from-ans: --utf8 and --cp437 exclude each other");
  }
  // Past the check above at most one flag is set; with neither, the choice is left to the reader.
  const ArtEncoding encoding = arguments.Has("--utf8")    ? ArtEncoding::Utf8
                               : arguments.Has("--cp437") ? ArtEncoding::PcCharacterSet
                                                          : ArtEncoding::Detect;
  const ByteString input = ReadFileBytes(in);
  const AnsiArt art = ReadAnsiArt(input, encoding);
  std::vector<std::string> warnings = ArtWarnings(in, art);
  for (std::string& warning : MadePictureWarnings(in, input, art.cells)) {
    warnings.push_back(std::move(warning));
  }
  PrintWarnings(io, warnings, art.notesNotKept);
  WriteOutputFile(arguments.operands[1], MakeScreenImage(art.cells), BinaryOutput(arguments));
  return 0;
}

int RunScrFromXBin(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const ByteString input = ReadFileBytes(in);
  return WriteCellArt(arguments, input, ReadXBin(in, input), io);
}

int RunScrFromBin(const CommandArguments& arguments, KitStreams& io) {
  std::optional<int> width;
  if (arguments.Has("--width")) {
    // The fallback 0 is never returned, since the option is known to be present; without it the
    // width stays empty, which the reader can tell from a given number.
    width = NumberOption(arguments, "--width", 1, kLargestBinWidth, 0);
  }
  const ByteString input = ReadFileBytes(arguments.operands[0]);
  return WriteCellArt(arguments, input, ReadBinaryText(input, width), io);
}

int RunScrToAns(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const CellGrid cells = LoadForShowing(in, ReadFileBytes(in), io);
  const auto characters =
      arguments.Has("--utf8") ? ArtCharacters::Utf8 : ArtCharacters::PcCharacterSet;
  // The refusal needs all four: PC characters, no --force, a descriptor behind the stream
  // (negative means none) and a terminal there. Output sent to a file or pipe therefore passes,
  // and a refusal comes before any art is written.
  if (characters == ArtCharacters::PcCharacterSet && !arguments.Has("--force") &&
      io.outDescriptor >= 0 && ::isatty(io.outDescriptor) != 0) {
    throw KitFailure(
        "standard output: cannot write: it is a terminal, and the PC character set holds "
        "bytes a terminal acts on (--utf8 writes the art for a terminal, --force as it is)");
  }
  const WrittenArt art = WriteAnsiArt(cells, characters);
  io.out << art.text;
  // The art has already gone to the stream by now; blanked cells are a warning and leave the
  // status at 0.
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
  RequireScreenImage(in, file);
  const PictureReport report = DescribePicture(in, file);
  io.out << report.text;
  PrintWarnings(io, report.warnings);
  return 0;
}

int RunScrFromText(const CommandArguments& arguments, KitStreams& io) {
  const std::string& charactersName = arguments.operands[0];
  const std::string& coloursName = arguments.operands[1];
  ByteString image;
  // The error says through its source which of the two texts it concerns; the file's name is added
  // here.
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
  // The finished image goes back through the loader, so the warnings judge the cells as a reader
  // of the file would get them.
  PrintWarnings(io, FigureWarnings(charactersName, LoadPicture(image).cells));
  WriteOutputFile(arguments.operands[2], image, BinaryOutput(arguments));
  return 0;
}

int RunScrShow(const CommandArguments& arguments, KitStreams& io) {
  const std::string& in = arguments.operands[0];
  const ByteString file = ReadFileBytes(in);
  RequireScreenImage(in, file);
  PrintWarnings(io, DescribePicture(in, file).warnings);  // a short header fails here
  // Three outcomes: empty for no terminal, 0 for a complete load, otherwise the loader's error
  // number. In the last case drawing has already taken place, so the failure below comes after a
  // partial picture.
  const std::optional<int> errorCode = ShowOnTerminal(file);
  if (!errorCode) {
    throw KitFailure(
        "scr show: no terminal to draw on (no controlling terminal, and neither standard "
        "input nor standard output is a terminal)");
  }
  if (*errorCode != 0) {
    throw KitFailure(in + ": the show's loader ends with error " + std::to_string(*errorCode) +
                     ", " + std::string(ErrorText(*errorCode)));
  }
  return 0;
}

}  // namespace velqua
