// Files opened for reading, by name in the current directory or by path.
// A name that is not there exactly is looked for in its folder without
// regard to case, as the PC's file system matches names. A FIFO or a device
// never makes a read wait: what it has at once is all it gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace velqua {

enum class FileStep : std::uint8_t { Open, Read };

// The run-time error code for an errno of an open or a read.
int FileErrorCode(int errnoValue, FileStep step);

// The path of the entry in the same folder whose last component matches
// the given one without regard to (ASCII) case; the first such name in
// byte order when several do.
std::optional<std::string> FindIgnoringCase(std::string_view path);

class PosixFileSystem final : public FileSystem {
 public:
  OpenResult OpenForReading(std::string_view name) override;
};

}  // namespace velqua
