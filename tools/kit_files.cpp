/*
 * Moves whole files between disk and memory through POSIX descriptors, turning a failed system
 * call into a KitFailure with the path and errno's text. Reading gathers chunks until end of file
 * under a size limit; writing fills a neighbouring file and renames it only after a clean close.
 * Both loops retry calls that a signal interrupted.
 */
#include "tools/kit_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/kit_error.h"

namespace velqua {

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, int error) {
  throw KitFailure(path + ": cannot " + what + ": " + std::strerror(error));
}

// Larger than any screen image (7 + 65535 bytes) or art file worth reading.
constexpr std::size_t kMaximumFileBytes = 64 * 1024 * 1024;

}  // namespace

ByteString ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
      // close may overwrite errno, so the cause is saved first.
      const int error = errno;
      ::close(fd);
      Fail(path, "read", error);
    }
    if (count == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(count));
    // Tested after the append, so memory overshoots the limit by at most one 64 KiB chunk; a file
    // of exactly 64 MiB still passes.
    if (bytes.size() > kMaximumFileBytes) {
      ::close(fd);
      throw KitFailure(path + ": cannot read: larger than 64 MiB");
    }
  }
  ::close(fd);
  return bytes;
}

void WriteFileBytes(const std::string& path, ByteView bytes) {
  // Written beside the target and renamed over it, so that a failed write
  // never leaves a truncated file under the name.
  const std::string temporary = path + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(path, "write", errno);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered; done marks where the next call resumes.
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      Fail(path, "write", error);
    }
    done += static_cast<std::size_t>(count);
  }
  // close can report a write that failed late, so an error there stops the rename and the old file
  // stays.
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, "write", error);
  }
}

}  // namespace velqua
