// A picture in any form the kit reads, as the show would be given it.
#pragma once

#include <string>
#include <vector>

#include "console/byte_string.h"

namespace velqua {

struct PictureForShow {
  ByteString file;                    // a screen image file
  std::vector<std::string> warnings;  // about the art it was made of, if any
};

// The screen image file for the show: a screen image file as it is (its
// name ends in .SCR, any case, or it starts with the marker FDh), anything
// else read as ANSI art and turned into one.
PictureForShow ReadPictureForShow(const std::string& path);

}  // namespace velqua
