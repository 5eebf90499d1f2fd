#include "kit/files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kit/kit_error.h"

namespace velqua {

namespace {

// As the kernel's own limit on links followed in one name.
constexpr int kMaximumLinks = 40;

constexpr const char* kTerminalRefused =
    "it is a terminal, and the output is binary (--force writes it all the same)";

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
  const std::string real = RealPath(folder);
  if (!real.starts_with("/proc/") || !real.ends_with("/fd")) {
    return false;
  }
  return real.find('/', 6) == real.size() - 3;
}

// The descriptor of our own process that /proc/PID/fd/N names, or -1.
int OwnDescriptor(const std::string& path) {
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
  if (RealPath(FolderOf(path)) != own) {
    return -1;
  }
  const std::string leaf = LeafOf(path);
  if (leaf.empty() || leaf.find_first_not_of("0123456789") != std::string::npos ||
      leaf.size() > 9) {
    return -1;
  }
  return std::atoi(leaf.c_str());
}

struct Target {
  std::string path;
  bool descriptor = false;  // a /proc/PID/fd/N name, written through as it stands
};

// Follows the symbolic links of NAME to what it finally names, which need
// not exist yet (a dangling link names the file it will make). errno is
// set on failure, with an empty path.
Target FollowLinks(const std::string& name) {
  std::string hop = name;
  for (int i = 0; i <= kMaximumLinks; i++) {
    if (IsDescriptorFolder(FolderOf(hop))) {
      return {hop, true};
    }
    struct stat status {};
    if (::lstat(hop.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return {hop, false};
    }
    std::string text(static_cast<std::size_t>(status.st_size) + 256, '\0');
    const ssize_t length = ::readlink(hop.c_str(), text.data(), text.size());
    if (length < 0) {
      return {};
    }
    text.resize(static_cast<std::size_t>(length));
    hop = text.starts_with('/') ? text : FolderOf(hop) + "/" + text;
  }
  errno = ELOOP;
  return {};
}

// The leaf cut so that "." + stem + ".XXXXXX" is itself a name the folder
// takes: a target whose own name is near the limit is still written.
std::string TemporaryStem(const std::string& leaf) {
  constexpr std::size_t kLongestStem = NAME_MAX - std::string_view("..XXXXXX").size();
  return leaf.substr(0, kLongestStem);
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(const std::string& name, const OutputRequest& request)
    : name_(name == "-" ? "standard output" : name) {
  if (name == "-") {
    fd_ = request.standardOutput;
    if (request.binary && !request.allowTerminal && ::isatty(fd_) != 0) {
      Fail(kTerminalRefused);
    }
    return;
  }
  const Target target = FollowLinks(name);
  if (target.path.empty()) {
    Fail(errno);
  }
  if (target.descriptor) {
    OpenThrough(target.path, request);
    return;
  }
  struct stat status {};
  if (::stat(target.path.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      Fail(errno);
    }
    StartReplacing(target.path, nullptr);
  } else if (S_ISDIR(status.st_mode)) {
    Fail("it is a folder");
  } else if (S_ISBLK(status.st_mode)) {
    Fail("it is a block device");
  } else if (S_ISREG(status.st_mode)) {
    StartReplacing(target.path, &status);
  } else {
    OpenThrough(target.path, request);
  }
}

OutputFile::~OutputFile() {
  if (!committed_) {
    Discard();
  }
}

void OutputFile::OpenThrough(const std::string& path, const OutputRequest& request) {
  const int own = OwnDescriptor(path);
  // Our own descriptor is shared, not opened anew, so that its offset and
  // its append mode hold (a new opening would write from byte 0).
  fd_ = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 0)
                 : ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno);
  }
  ownsFd_ = true;
  if (request.binary && !request.allowTerminal && ::isatty(fd_) != 0) {
    Fail(kTerminalRefused);
  }
}

void OutputFile::StartReplacing(const std::string& path, const struct stat* existing) {
  // rename() would replace a file we may not write; refuse it as a plain
  // write would.
  if (existing != nullptr && ::access(path.c_str(), W_OK) != 0) {
    Fail(errno);
  }
  held_.emplace();
  std::string pattern = FolderOf(path) + "/." + TemporaryStem(LeafOf(path)) + ".XXXXXX";
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail(errno);
  }
  ownsFd_ = true;
  temporary_ = pattern;
  target_ = path;
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : NewFileMode();
  if (::fchmod(fd_, mode) != 0) {
    Fail(errno);
  }
  if (existing != nullptr && ::geteuid() == 0 &&
      ::fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
    // The owner is kept where the system lets us; the bits are what matter.
  }
}

void OutputFile::Write(ByteView bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      Fail(errno);
    }
    done += static_cast<std::size_t>(count);
  }
  if (held_ && EndingSignalPending()) {
    Fail("interrupted");
  }
}

void OutputFile::Commit() {
  if (!temporary_.empty()) {
    if (::fsync(fd_) != 0 && errno != EINVAL) {
      Fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      Fail(errno);
    }
    if (EndingSignalPending()) {
      Fail("interrupted");
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      Fail(errno);
    }
    temporary_.clear();
  } else if (ownsFd_) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
      Fail(errno);
    }
  }
  committed_ = true;
  Discard();
}

void OutputFile::Fail(int error) { Fail(std::strerror(error)); }

void OutputFile::Fail(const std::string& reason) {
  Discard();
  throw KitFailure(name_ + ": cannot write: " + reason);
}

// Removes the temporary, closes the descriptor and lets the held signals
// in: one that came meanwhile ends the program here, after the clean-up.
void OutputFile::Discard() noexcept {
  if (ownsFd_ && fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
  ownsFd_ = false;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  held_.reset();
}

void WriteOutputFile(const std::string& name, ByteView bytes, const OutputRequest& request) {
  OutputFile output(name, request);
  output.Write(bytes);
  output.Commit();
}

}  // namespace velqua
