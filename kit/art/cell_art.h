// Art stored as the PC's display memory stores it, character and attribute
// pairs a row after the other (BIN, XBin), laid onto the 80 x 25 text screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/byte_string.h"
#include "platform/cells.h"

namespace velqua {

struct CellArt {
  CellGrid cells;                     // a blank grey-on-black screen where the art has none
  int brightBackgroundCells = 0;      // stored with bit 7 for a bright background
  std::vector<std::string> warnings;  // each a line, without the file's name
};

// The attribute the screen holds for one of the art's, and whether its bit 7
// stands for a bright background.
struct ScreenAttribute {
  std::uint8_t attribute = 0x07;
  bool brightBackground = false;
};
using AttributeMap = std::function<ScreenAttribute(std::uint8_t)>;

// Lays width x height pairs onto the screen: what lies right of column 80
// or below row 25 is cut off, with a warning when it is not blank. Pairs
// short of the whole are a warning too, the rest of the art left blank.
CellArt LayCells(ByteView pairs, int width, int height, const AttributeMap& map);

// Blink (bit 7) as the PC shows it by default, or, with iCE colours, a
// bright background stored as bit 7 all the same.
ScreenAttribute PlainAttribute(std::uint8_t attribute, bool iceColours);

}  // namespace velqua
