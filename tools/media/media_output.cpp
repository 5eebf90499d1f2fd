/*
 * Chooses how output reaches its path by what already stands there. A regular file or a free name
 * goes to WriteFileBytes, which replaces by rename; anything else is opened in place and written
 * directly, since a rename would put a regular file where the link or device was.
 */
#include "tools/media/media_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/kit_error.h"
#include "tools/kit_files.h"

namespace velqua {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw KitFailure(path + ": cannot write: " + std::strerror(error));
}

void WriteThrough(const std::string& path, ByteView bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Fail(path, errno);
  }
  struct stat target {};
  // A link may lead to a regular file, whose old tail would outlast shorter output; devices and
  // pipes have no length to cut.
  if (::fstat(fd, &target) == 0 && S_ISREG(target.st_mode) && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    Fail(path, error);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      const int error = count < 0 ? errno : EIO;
      ::close(fd);
      Fail(path, error);
    }
    done += static_cast<std::size_t>(count);
  }
  if (::close(fd) != 0) {
    Fail(path, errno);
  }
}

}  // namespace

void WriteMediaFile(const std::string& path, ByteView bytes) {
  struct stat standing {};
  // lstat looks at the link itself; stat would follow it, and the rename would then replace the
  // link.
  if (::lstat(path.c_str(), &standing) == 0 && !S_ISREG(standing.st_mode)) {
    WriteThrough(path, bytes);
    return;
  }
  WriteFileBytes(path, bytes);
}

}  // namespace velqua
