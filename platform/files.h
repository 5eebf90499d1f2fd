// Files opened for reading. Failures come as the run-time error codes of
// file access (53 not found, 54 bad file mode, 57, 68, 70, 71, 72, 75, 76).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace velqua {

struct ReadResult {
  std::size_t count = 0;  // bytes read; fewer than asked at the end
  int errorCode = 0;      // 0 when the read was not refused
};

class File {
 public:
  virtual ~File() = default;  // closes the file
  // Reads until the buffer is full, the file ends or the read fails.
  virtual ReadResult Read(std::span<std::uint8_t> buffer) = 0;
};

struct OpenResult {
  std::unique_ptr<File> file;  // null on failure
  int errorCode = 0;
  // Refused because nothing of that name is there (or no folder on its
  // path): code 53 or 76 can also mean a file that is there and could not
  // be opened (no descriptor left, say).
  bool absent = false;
  // The system's reason for a refusal (an errno), where it gave one.
  int systemError = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a file of the current directory, or a path, for reading only.
  virtual OpenResult OpenForReading(std::string_view name) = 0;
};

}  // namespace velqua
