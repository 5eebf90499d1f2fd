// A picture in any form the kit reads, as the show would be given it.
#pragma once

#include <string>

#include "console/byte_string.h"
#include "platform/cells.h"
#include "kit/cli/kit_command_line.h"

namespace velqua {

// The screen image file for the show: a screen image file as it is (its
// name ends in .SCR, any case, or it starts with the marker FDh), anything
// else read as ANSI art and turned into one. Warnings about the art go to
// standard error.
ByteString ReadPictureForShow(const std::string& path, KitStreams& io);

// The cells the show's loader puts on the screen; warns when the loader
// ends with an error.
CellGrid LoadPictureForShow(const std::string& path, KitStreams& io);

}  // namespace velqua
