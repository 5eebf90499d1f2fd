// What the kit warns of when it makes a screen image file of art: what the
// art held that the screen cannot (ANSI art's notes, rows beyond 25, a SAUCE
// width, colours brought down, bright backgrounds) and what the show will
// make of the picture made. Each a line starting with the art's name, as
// `scr from-ans` and the web studio say them.
#pragma once

#include <string>
#include <vector>

#include "console/byte_string.h"
#include "kit/art/ansi_art_reader.h"
#include "platform/cells.h"

namespace velqua {

std::string BrightBackgroundWarning(const std::string& name, int cells);

// About ANSI art as read, before the picture is made of it.
std::vector<std::string> ArtWarnings(const std::string& name, const AnsiArt& art);

// What `scr info` would warn of in the picture made, and an input with
// nothing in it, which makes a blank picture.
std::vector<std::string> MadePictureWarnings(const std::string& name, ByteView input,
                                             const CellGrid& cells);

}  // namespace velqua
