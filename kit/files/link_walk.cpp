#include "kit/files/link_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>

namespace velqua {

namespace {

// As the kernel's own limit on links followed in one name.
constexpr int kMaximumLinks = 40;

// Far beyond any path the kernel resolves (PATH_MAX, or a page for the
// links under /proc): a text longer than this is refused, not truncated.
constexpr std::size_t kLongestLinkText = 1 << 20;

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

// Where a held folder is, as the kernel names it.
std::string PathOf(int folder) {
  return ReadLinkText(AT_FDCWD, "/proc/self/fd/" + std::to_string(folder), 0);
}

// /proc/PID/fd (what /dev/fd and /proc/self/fd resolve to): its entries
// name open descriptors, and their link text is no path to follow.
bool IsDescriptorFolder(const std::string& real) {
  if (!real.starts_with("/proc/") || !real.ends_with("/fd")) {
    return false;
  }
  return real.find('/', 6) == real.size() - 3;
}

// The descriptor of our own process that /proc/PID/fd/N names, or -1.
int OwnDescriptor(const std::string& real, const std::string& leaf) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
  if (real != own || leaf.empty() || leaf.find_first_not_of("0123456789") != std::string::npos ||
      leaf.size() > 9) {
    return -1;
  }
  return std::atoi(leaf.c_str());
}

// The kernel's rule for a link in a shared folder.
bool MayFollow(int folder, const struct stat& link) {
  struct stat status {};
  if (::fstat(folder, &status) != 0) {
    return false;
  }
  const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == status.st_uid;
}

// Into the folder PART of FOLDER, as it was seen: opened without following
// a link, then compared with the look.
bool Enter(HeldDescriptor& folder, const std::string& part, const struct stat& seen,
           bool& changed) {
  HeldDescriptor next(OpenFolder(folder.get(), part));
  if (!next) {
    changed = errno == ELOOP;
    return false;
  }
  struct stat opened {};
  if (::fstat(next.get(), &opened) != 0) {
    return false;
  }
  if (!SameFile(opened, seen)) {
    changed = true;
    return false;
  }
  folder = std::move(next);
  return true;
}

LinkTarget Failed(bool changed = false) {
  LinkTarget failed;
  failed.changed = changed;
  return failed;
}

LinkTarget Found(const std::string& path, HeldDescriptor folder, const std::string& leaf,
                 const struct stat* status) {
  LinkTarget target;
  target.path = path;
  target.folder = std::move(folder);
  target.leaf = leaf;
  target.exists = status != nullptr;
  if (status != nullptr) {
    target.status = *status;
  }
  return target;
}

}  // namespace

int OpenFolder(int at, const std::string& name, bool follow) {
  return ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// Read again in a buffer twice the size until the text is shorter than
// the buffer: a text that fills it may have been cut.
std::string ReadLinkText(int folder, const std::string& name, off_t reportedSize) {
  std::string text(std::max<std::size_t>(static_cast<std::size_t>(reportedSize) + 1, 256), '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) {
      return {};
    }
    if (length == 0) {
      errno = ENOENT;
      return {};
    }
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    if (text.size() >= kLongestLinkText) {
      errno = ENAMETOOLONG;
      return {};
    }
    text.resize(text.size() * 2);
  }
}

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
  HeldDescriptor folder(OpenFolder(AT_FDCWD, at.empty() ? "." : "/", true));
  if (!folder) {
    return {};
  }
  std::deque<std::string> rest = PartsOf(name);
  int links = 0;
  bool changed = false;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    const std::string hop = Join(at, part);
    if (rest.empty()) {
      const std::string real = PathOf(folder.get());
      if (IsDescriptorFolder(real)) {
        LinkTarget target = Found(hop, std::move(folder), part, nullptr);
        target.descriptor = true;
        target.ownDescriptor = OwnDescriptor(real, part);
        return target;
      }
    }
    struct stat status {};
    if (::fstatat(folder.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && rest.empty()) {
        return Found(hop, std::move(folder), part, nullptr);  // a new file
      }
      return {};
    }
    if (!S_ISLNK(status.st_mode)) {
      if (rest.empty()) {
        return Found(hop, std::move(folder), part, &status);
      }
      if (!Enter(folder, part, status, changed)) {
        return Failed(changed);
      }
      at = hop;
      continue;
    }
    if (++links > kMaximumLinks) {
      errno = ELOOP;
      return {};
    }
    if (!MayFollow(folder.get(), status)) {
      errno = EACCES;
      return {};
    }
    const std::string text = ReadLinkText(folder.get(), part, status.st_size);
    if (text.empty()) {
      return {};
    }
    std::deque<std::string> parts = PartsOf(text);
    rest.insert(rest.begin(), parts.begin(), parts.end());
    if (text.starts_with('/')) {
      at.assign(1, '/');
      folder.Reset(OpenFolder(AT_FDCWD, "/", true));
    }
  }
  // The name ends in a folder of its own ("/"): the folder itself.
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) {
    return {};
  }
  return Found(at.empty() ? "." : at, std::move(folder), ".", &status);
}

}  // namespace velqua
