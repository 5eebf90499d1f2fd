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

// The stem cut so that "." + stem + ".XXXXXX" is itself a name the folder
// takes: a target whose own name is near the limit is still written.
std::string HiddenPattern(const std::string& folder, const std::string& stem) {
  constexpr std::size_t kLongestStem = NAME_MAX - std::string_view("..XXXXXX").size();
  return folder + "/." + stem.substr(0, kLongestStem) + ".XXXXXX";
}

std::string RandomName(const std::string& folder, const std::string& stem) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = HiddenPattern(folder, stem);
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

TemporaryFile MakeTemporary(const std::string& folder, const std::string& stem, mode_t mode) {
  // Naming goes through /proc/self/fd; without /proc an unnamed file could
  // never be named.
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
      return {fd, {}};
    }
    if (!NoUnnamedFiles(errno)) {
      return {};
    }
  }
  std::string pattern = HiddenPattern(folder, stem);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  return {fd, pattern};
}

std::string NameTemporary(int fd, const std::string& folder, const std::string& stem) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int i = 0; i < kNamingTries; i++) {
    const std::string name = RandomName(folder, stem);
    // linkat never follows a link at the new name: it fails with EEXIST.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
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
