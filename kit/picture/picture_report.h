// What a screen image file holds, as `scr info` tells it: the header, the
// part of the text screen the data covers, and the figures the show animates.
#pragma once

#include <string>
#include <vector>

#include "console/byte_string.h"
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

struct PictureReport {
  std::string text;                   // for standard output
  std::vector<std::string> warnings;  // each a line, without the program's name
};

// Throws KitFailure for a file shorter than the header.
PictureReport DescribePicture(const std::string& name, ByteView file);

}  // namespace velqua
