// Files the kit writes before they are anything: made without a name where
// the file system allows it (O_TMPFILE), so that whatever ends the kit, a
// SIGKILL or a power cut included, leaves nothing behind; given a name only
// at the end, in one step. Everything happens relative to a folder held
// open, never by its name again.
#pragma once

#include <sys/types.h>

#include <string>

namespace velqua {

struct TemporaryFile {
  int fd = -1;       // -1 on failure, errno set
  std::string name;  // in the folder; empty while it has none
};

// A file in the held FOLDER with no name; where the file system makes
// none, one made exclusively under an unpredictable hidden name beginning
// with "." + STEM. Readable and writable, with MODE.
TemporaryFile MakeTemporary(int folder, const std::string& stem, mode_t mode);

// Gives a file made without a name a hidden one in the held FOLDER, never
// over anything that stands there (a planted link included). Empty, errno
// set, when it cannot.
std::string NameTemporary(int fd, int folder, const std::string& stem);

// The folder for files that end up nowhere: $TMPDIR, or /tmp.
std::string ScratchFolder();

}  // namespace velqua
