#include "kit/files/link_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>

namespace velqua {

namespace {

// As the kernel's own limit on links followed in one name.
constexpr int kMaximumLinks = 40;

std::deque<std::string> PartsOf(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) {
      parts.push_back(path.substr(start, slash - start));
    }
    start = slash + 1;
  }
  // "out/" names a folder: what stands there must be one.
  if (path.size() > 1 && path.ends_with('/')) {
    parts.push_back(".");
  }
  return parts;
}

std::string Join(const std::string& folder, const std::string& part) {
  std::string path = folder;
  if (!path.empty() && !path.ends_with('/')) {
    path += '/';
  }
  path += part;
  return path;
}

std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    return {};
  }
  std::string result(real);
  std::free(real);
  return result;
}

// /proc/PID/fd (what /dev/fd and /proc/self/fd resolve to): its entries
// name open descriptors, and their link text is no path to follow.
bool IsDescriptorFolder(const std::string& folder) {
  const std::string real = RealPath(folder.empty() ? "." : folder);
  if (!real.starts_with("/proc/") || !real.ends_with("/fd")) {
    return false;
  }
  return real.find('/', 6) == real.size() - 3;
}

// The descriptor of our own process that /proc/PID/fd/N names, or -1.
int OwnDescriptor(const std::string& folder, const std::string& leaf) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
  if (RealPath(folder.empty() ? "." : folder) != own || leaf.empty() ||
      leaf.find_first_not_of("0123456789") != std::string::npos || leaf.size() > 9) {
    return -1;
  }
  return std::atoi(leaf.c_str());
}

// The kernel's rule for a link in a shared folder.
bool MayFollow(const std::string& folder, const struct stat& link) {
  struct stat status {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0) {
    return false;
  }
  const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Part by part: every link on the way, not only the last, is one a planter
// could have put there. The path built holds no link.
LinkTarget FollowLinks(const std::string& name) {
  if (name.empty()) {
    errno = ENOENT;
    return {};
  }
  std::string at = name.starts_with('/') ? "/" : "";
  std::deque<std::string> rest = PartsOf(name);
  int links = 0;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    const std::string hop = Join(at, part);
    if (rest.empty() && IsDescriptorFolder(at)) {
      return {hop, true, OwnDescriptor(at, part)};
    }
    struct stat status {};
    if (::lstat(hop.c_str(), &status) != 0) {
      if (errno == ENOENT && rest.empty()) {
        return {hop, false};  // a new file
      }
      return {};
    }
    if (!S_ISLNK(status.st_mode)) {
      at = hop;
      continue;
    }
    if (++links > kMaximumLinks) {
      errno = ELOOP;
      return {};
    }
    if (!MayFollow(at, status)) {
      errno = EACCES;
      return {};
    }
    std::string text(static_cast<std::size_t>(status.st_size) + 256, '\0');
    const ssize_t length = ::readlink(hop.c_str(), text.data(), text.size());
    if (length <= 0) {
      errno = length == 0 ? ENOENT : errno;
      return {};
    }
    text.resize(static_cast<std::size_t>(length));
    std::deque<std::string> parts = PartsOf(text);
    rest.insert(rest.begin(), parts.begin(), parts.end());
    if (text.starts_with('/')) {
      at.assign(1, '/');
    }
  }
  return {at.empty() ? "." : at, false};
}

}  // namespace velqua
