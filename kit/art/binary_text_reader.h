// BIN ("binary text"): the display memory of a text screen as it stands,
// character and attribute pairs with no header, 160 columns wide unless a
// SAUCE record (data type 5, BinaryText) gives the width as its file type
// (half the columns) and iCE colours as its flag.
#pragma once

#include "console/byte_string.h"
#include "kit/art/cell_art.h"

namespace velqua {

CellArt ReadBinaryText(ByteView file);

}  // namespace velqua
