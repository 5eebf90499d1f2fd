// What a screen image file holds, as `scr info` tells it: the header, the
// part of the text screen the data covers, and the figures the show animates.
#pragma once

#include <string>
#include <vector>

#include "console/byte_string.h"
#include "kit/picture/screen_image_file.h"
#include "platform/cells.h"

namespace velqua {

// A "<" or ">" in rows 1 to 24: the rows the show's probes look at.
struct Figure {
  char glyph = '<';
  int row = 1;
  int column = 1;
  friend bool operator==(const Figure&, const Figure&) = default;
};

std::vector<Figure> FindFigures(const CellGrid& cells);

// What the show will make of the picture's figures: an end with an error
// for one in row 1, a figure or character that a dance wipes out. Each a
// line starting with the name.
std::vector<std::string> FigureWarnings(const std::string& name, const CellGrid& cells);
// The same for the figures already found in the cells.
std::vector<std::string> FigureWarnings(const std::string& name, const CellGrid& cells,
                                        const std::vector<Figure>& figures);

struct PictureReport {
  std::string text;                   // for standard output
  std::vector<std::string> warnings;  // each a line, without the program's name
};

// "NAME: offset 0: 3 bytes, too short for the 7-byte header (...)".
std::string ShortHeaderFailure(const std::string& name, std::size_t fileBytes);

// What the loader makes of the file that the show does not say: data cut
// short, bytes that land off the text screen. Each a line starting with
// the name.
std::vector<std::string> LoadWarnings(const std::string& name, ByteView file,
                                      const LoadedPicture& picture);

// The report of the file as loaded. Throws KitFailure for a file shorter
// than the header.
PictureReport DescribePicture(const std::string& name, ByteView file, const LoadedPicture& picture);
PictureReport DescribePicture(const std::string& name, ByteView file);

}  // namespace velqua
