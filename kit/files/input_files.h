// Whole files in, with failures that name the file and the reason (the
// output side is output_file.h).
#pragma once

#include <string>

#include "console/byte_string.h"

namespace velqua {

// The whole file, "-" standard input. Throws KitFailure "PATH: cannot read:
// reason".
ByteString ReadFileBytes(const std::string& path);

}  // namespace velqua
