#include "kit/files/input_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/kit_error.h"

namespace velqua {

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
  throw KitFailure(path + ": cannot " + what + ": " + std::strerror(error));
}

// Larger than any screen image (7 + 65535 bytes) or art file worth reading.
constexpr std::size_t kMaximumFileBytes = 64 * 1024 * 1024;

}  // namespace

ByteString ReadFileBytes(const std::string& path) {
  // "-" is standard input, read through a descriptor of our own to close.
  const int fd = path == "-" ? ::fcntl(0, F_DUPFD_CLOEXEC, 0)
                             : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Fail(path, "read", errno);
  }
  ByteString bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      const int error = errno;
      ::close(fd);
      Fail(path, "read", error);
    }
    if (count == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    if (bytes.size() > kMaximumFileBytes) {
      ::close(fd);
      throw KitFailure(path + ": cannot read: larger than 64 MiB");
    }
  }
  ::close(fd);
  return bytes;
}

}  // namespace velqua
