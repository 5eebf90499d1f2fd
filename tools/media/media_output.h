// Where the media commands put their files. A regular file (or a new name)
// is replaced whole, never left half-written; anything else that already
// stands under the name (a symbolic link, a FIFO, a device such as
// /dev/stdout) is written through and left in place.
#pragma once

#include <string>

#include "console/byte_string.h"

namespace velqua {

// Throws KitFailure "PATH: cannot write: reason".
void WriteMediaFile(const std::string& path, ByteView bytes);

}  // namespace velqua
