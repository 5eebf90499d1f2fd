// Files opened for reading, by name in the current directory or by path.
// A name that is not there exactly is looked for in its folder without
// regard to case, as the PC's file system matches names. A FIFO or a slow
// device is read like a file, to its end or to the length asked, however
// long its writer takes; a key pressed meanwhile ends the read with what it
// has (the key stays for the program), and a signal ends the program as
// anywhere else. A FIFO that nobody has open for writing is at its end.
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
  // keyDescriptor: where the keys come from (the terminal), watched while a
  // read waits; negative when nobody can press one.
  explicit PosixFileSystem(int keyDescriptor = -1) : keyDescriptor_(keyDescriptor) {}
  OpenResult OpenForReading(std::string_view name) override;

 private:
  int keyDescriptor_;
};

}  // namespace velqua
