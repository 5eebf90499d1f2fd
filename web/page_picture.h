// A file a visitor gives the page, made into the screen image file the show
// plays, read as every kit command reads a picture (kit/picture/
// picture_reading.h): a screen image file as it is (a damaged one too: that
// is the show's to report), XBin, BIN and ANSI art (the PC set or UTF-8,
// SAUCE) turned into one.
#pragma once

#include <string>
#include <vector>

#include "console/byte_string.h"
#include "platform/cells.h"

namespace velqua {

struct PagePicture {
  ByteString screenImage;  // when the file is a picture
  std::string problem;     // why it is none, for the page to say
  // What the show will make of it that its maker may not expect, each a
  // line starting with the name, in the words of `velqua-kit scr from-ans`.
  std::vector<std::string> warnings;
  CellGrid cells{};  // the screen as the show's loader leaves it
};

PagePicture ReadPagePicture(const std::string& name, ByteView file);

}  // namespace velqua
