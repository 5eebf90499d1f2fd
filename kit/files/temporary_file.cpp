#include "kit/files/temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string_view>

namespace velqua {

namespace {

constexpr int kNamingTries = 100;

// "." + stem + ".XXXXXX", the stem cut so that the whole is itself a name
// the folder takes: a target whose own name is near the limit is still
// written.
std::string RandomName(const std::string& stem) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kLongestStem = NAME_MAX - std::string_view("..XXXXXX").size();
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = "." + stem.substr(0, kLongestStem) + ".XXXXXX";
  for (std::size_t i = name.size() - 6; i < name.size(); i++) {
    name[i] = kLetters[pick(device)];
  }
  return name;
}

// O_TMPFILE is refused with these where the file system or the kernel has
// no unnamed files.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

}  // namespace

TemporaryFile MakeTemporary(int folder, const std::string& stem, mode_t mode) {
  // Naming goes through /proc/self/fd; without /proc an unnamed file could
  // never be named.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
      return {fd, {}};
    }
    if (!NoUnnamedFiles(errno)) {
      return {};
    }
  }
  // Made exclusively: O_EXCL never follows a link that stands there.
  for (int i = 0; i < kNamingTries; i++) {
    std::string name = RandomName(stem);
    const int fd = ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
      return {fd, std::move(name)};
    }
    if (errno != EEXIST) {
      return {};
    }
  }
  errno = EEXIST;
  return {};
}

std::string NameTemporary(int fd, int folder, const std::string& stem) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int i = 0; i < kNamingTries; i++) {
    const std::string name = RandomName(stem);
    // linkat never follows a link at the new name: it fails with EEXIST.
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return name;
    }
    if (errno != EEXIST) {
      return {};
    }
  }
  errno = EEXIST;
  return {};
}

std::string ScratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

}  // namespace velqua
