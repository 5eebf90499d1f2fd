// Whole files in and out, with failures that name the file and the reason.
#pragma once

#include <string>

#include "console/byte_string.h"

namespace velqua {

// The whole file, "-" standard input. Throws KitFailure "PATH: cannot read:
// reason".
ByteString ReadFileBytes(const std::string& path);

// Binary output to PATH as WriteOutputFile makes it ("-" standard output, a
// device written through, a regular file replaced atomically); throws
// KitFailure "PATH: cannot write: reason".
void WriteFileBytes(const std::string& path, ByteView bytes);

}  // namespace velqua
