// BIN ("binary text"): the display memory of a text screen as it stands,
// character and attribute pairs with no header, 160 columns wide unless a
// SAUCE record (data type 5, BinaryText) gives the width as its file type
// (half the columns) and iCE colours as its flag.
#pragma once

#include <optional>

#include "console/byte_string.h"
#include "kit/art/cell_art.h"

namespace velqua {

// width: the columns as the user gives them, before the SAUCE record's.
CellArt ReadBinaryText(ByteView file, std::optional<int> width = std::nullopt);

}  // namespace velqua
