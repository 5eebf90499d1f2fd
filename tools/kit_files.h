// Whole files in and out, with failures that name the file and the reason.
#pragma once

#include <string>

#include "console/byte_string.h"

namespace velqua {

// Throws KitFailure "PATH: cannot read: reason".
ByteString ReadFileBytes(const std::string& path);

// Replaces the file; throws KitFailure "PATH: cannot write: reason". Nothing
// is left behind under the name when the write fails half-way.
void WriteFileBytes(const std::string& path, ByteView bytes);

}  // namespace velqua
