/*
 * Turns a loaded picture into the words of its report: header values, the part of the text screen
 * its data covers, the figures found on it and the warnings. The cells, the coverage and the
 * header come ready in a LoadedPicture; the file itself serves only for its size. FindFigures
 * scans the cells once, and its result feeds both the printed list and the figure warnings, so the
 * two agree. The file and the LoadedPicture passed together must belong to each other, since byte
 * counts are worked out from both.
 */
#include "kit/picture/picture_report.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "console/error_messages.h"
#include "kit/kit_error.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

constexpr int kLastProbedRow = 24;  // the show's probes look at rows 1-24
constexpr std::size_t kFiguresPerLine = 8;

// Pads with zeros to at least `digits` places and never cuts a longer value: 0xFD with 4 digits
// gives "00FD". A 32-bit value needs at most 8 places, so 16 characters leave room for the widths
// used here.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string ErrorName(int code) {
  return "error " + std::to_string(code) + ", " + std::string(ErrorText(code));
}

// Two bytes make a cell, the character at the even byte and the attribute at the odd one, with 80
// cells to a row. Byte 161 is cell 80, so it reads "row 2, column 1 (attribute)".
std::string CellByte(std::uint32_t screenByte) {
  const int cell = static_cast<int>(screenByte / 2);
  return "row " + std::to_string(cell / kScreenColumns + 1) + ", column " +
         std::to_string(cell % kScreenColumns + 1) +
         (screenByte % 2 == 0 ? " (character)" : " (attribute)");
}

// LoadPicture sets the first and last byte together, so testing the first is enough before both
// are dereferenced.
std::string DescribeCoverage(const Coverage& coverage) {
  if (!coverage.firstOnScreen) {
    return "no cell of the text screen";
  }
  // The two ends prove full coverage: the data runs through consecutive addresses, at most 65535
  // of them, too few to leave the screen and come round to it again past the 20-bit wrap.
  if (*coverage.firstOnScreen == 0 && *coverage.lastOnScreen == kTextScreenBytes - 1) {
    return "all 2000 cells of the 80 x 25 text screen";
  }
  return "from " + CellByte(*coverage.firstOnScreen) + " to " + CellByte(*coverage.lastOnScreen);
}

// The count comes first, then each figure as glyph, row and column, with a line break before every
// eighth starting at the first: "2", then "< 5,10   > 5,12" on an indented line. With no figures
// the text is just "0".
std::string ListFigures(const std::vector<Figure>& figures) {
  std::string text = std::to_string(figures.size());
  for (std::size_t i = 0; i < figures.size(); i++) {
    text += i % kFiguresPerLine == 0 ? "\n    " : "   ";
    text += figures[i].glyph;
    text += " " + std::to_string(figures[i].row) + "," + std::to_string(figures[i].column);
  }
  return text;
}

// Blank as the screen shows it: the show leaves a blank above a figure
// that has danced.
bool ShowsBlank(std::uint8_t character) {
  return character == ' ' || character == 0x00 || character == 0xFF;
}

// Appends to `warnings`, so a caller can put other warnings first. One figure can earn two lines:
// a figure in row 2 gets the scroll warning and goes on to the check of the cell above.
void WarnAboutFigures(const std::string& name, const CellGrid& cells,
                      const std::vector<Figure>& figures, std::vector<std::string>& warnings) {
  for (const Figure& figure : figures) {
    const std::string where = name + ": figure \"" + figure.glyph + "\" at row " +
                              std::to_string(figure.row) + ", column " +
                              std::to_string(figure.column);
    if (figure.row == 1) {
      warnings.push_back(where + ": the show ends with " + ErrorName(5) +
                         " when it animates it (its animation needs the row above)");
    }
    if (figure.row == 2) {
      warnings.push_back(where +
                         ": started with the cursor on row 25, the show scrolls the "
                         "picture up one row, which puts this figure in row 1");
    }
    // Row 1 has no cell above it, and the lookup below would ask for row 0, outside the grid.
    if (figure.row < 2) {
      continue;
    }
    const bool figureAbove = std::any_of(figures.begin(), figures.end(), [&](const Figure& above) {
      return above.column == figure.column && above.row == figure.row - 1;
    });
    const auto above = cells[static_cast<std::size_t>(CellIndex(figure.row - 1, figure.column))];
    // This test comes first because a figure above is itself a character that is not blank;
    // otherwise it would be reported as plain character 3Ch or 3Eh.
    if (figureAbove) {
      warnings.push_back(where + ": its animation wipes out the figure above it");
    } else if (!ShowsBlank(above.character)) {
      char code[8];
      std::snprintf(code, sizeof code, "%02Xh", unsigned{above.character});
      warnings.push_back(where + ": the cell above it holds character " + code +
                         ", which the show leaves blank after the figure's dance");
    }
  }
}

}  // namespace

// Goes row by row from the left, so the figures, and the warnings made from them, come in reading
// order. A "<" or ">" in row 25 is not listed.
std::vector<Figure> FindFigures(const CellGrid& cells) {
  std::vector<Figure> figures;
  for (int row = 1; row <= kLastProbedRow; row++) {
    for (int column = 1; column <= kScreenColumns; column++) {
      const auto character = cells[static_cast<std::size_t>(CellIndex(row, column))].character;
      if (character == '<' || character == '>') {
        figures.push_back({static_cast<char>(character), row, column});
      }
    }
  }
  return figures;
}

std::vector<std::string> FigureWarnings(const std::string& name, const CellGrid& cells,
                                        const std::vector<Figure>& figures) {
  std::vector<std::string> warnings;
  WarnAboutFigures(name, cells, figures, warnings);
  return warnings;
}

std::vector<std::string> FigureWarnings(const std::string& name, const CellGrid& cells) {
  return FigureWarnings(name, cells, FindFigures(cells));
}

std::string ShortHeaderFailure(const std::string& name, std::size_t fileBytes) {
  return name + ": offset 0: " + std::to_string(fileBytes) +
         " bytes, too short for the 7-byte header (the show ends with " + ErrorName(54) + ")";
}

// Expects `picture` to be what LoadPicture made of this same `file`. Without a header it gives no
// warnings; that case has its own text in ShortHeaderFailure.
std::vector<std::string> LoadWarnings(const std::string& name, ByteView file,
                                      const LoadedPicture& picture) {
  std::vector<std::string> warnings;
  if (!picture.header) {
    return warnings;
  }
  // A header is present only when the file has at least 7 bytes, so this unsigned subtraction
  // cannot wrap.
  const std::size_t available = file.size() - kScreenImageHeaderBytes;
  // For a file of 1007 bytes whose header claims 4000, this reports offset 1007, the file's end,
  // and 1000 of 4000 bytes.
  if (available < picture.header->length) {
    warnings.push_back(name + ": offset " + std::to_string(file.size()) + ": the data is short, " +
                       std::to_string(available) + " of " + std::to_string(picture.header->length) +
                       " bytes; the show loads them and then ends with " + ErrorName(54));
  }
  // Counts only bytes that were loaded; those missing from a short file are not among them.
  if (picture.coverage.offScreen > 0) {
    warnings.push_back(name + ": " + std::to_string(picture.coverage.offScreen) +
                       " data bytes land outside the text screen (B8000h to B8F9Fh); "
                       "the show does not show them");
  }
  return warnings;
}

// Throws before any text is built when the header is missing. In the result the load warnings come
// before the figure warnings.
PictureReport DescribePicture(const std::string& name, ByteView file,
                              const LoadedPicture& picture) {
  if (!picture.header) {
    throw KitFailure(ShortHeaderFailure(name, file.size()));
  }
  const ScreenImageHeader& header = *picture.header;
  const std::size_t available = file.size() - kScreenImageHeaderBytes;
  PictureReport report;
  std::string& text = report.text;
  text += name + ": screen image file of " + std::to_string(file.size()) + " bytes\n";
  text += "  kind marker  " + Hex(header.kindMarker, 2) + "h" +
          (header.kindMarker == kScreenImageKindMarker ? "" : " (the loader does not look at it)") +
          "\n";
  text += "  segment      " + Hex(header.segment, 4) + "h\n";
  text += "  offset       " + Hex(header.offset, 4) + "h\n";
  text += "  length       " + std::to_string(header.length) + " bytes (" + Hex(header.length, 4) +
          "h)\n";
  // With a length of 0 there is no last byte, and length - 1u would wrap around. A full screen at
  // B800h:0000h gives B8000h to B8F9Fh.
  if (header.length > 0) {
    text += "  address      " + Hex(header.AddressOf(0), 5) + "h to " +
            Hex(header.AddressOf(header.length - 1u), 5) + "h\n";
  }
  text += "  covers       " + DescribeCoverage(picture.coverage) + "\n";
  // LoadPicture stops at the header's length, so whatever follows has no effect on the cells.
  if (available > header.length) {
    text += "  after data   " + std::to_string(available - header.length) + " bytes, never read\n";
  }
  const std::vector<Figure> figures = FindFigures(picture.cells);
  text += "  figures      " + ListFigures(figures) + "\n";
  report.warnings = LoadWarnings(name, file, picture);
  WarnAboutFigures(name, picture.cells, figures, report.warnings);
  return report;
}

PictureReport DescribePicture(const std::string& name, ByteView file) {
  return DescribePicture(name, file, LoadPicture(file));
}

}  // namespace velqua
