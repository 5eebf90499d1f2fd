#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace velqua {

namespace {

struct ErrnoCode {
  int errnoValue;
  int openCode;
  int readCode;
};

// 53 File not found, 54 Bad file mode, 57 Device I/O error, 68 Device
// unavailable, 70 Permission denied (a lock or a busy text file), 71 Disk
// not ready, 72 Disk-media error, 75 Path/File access error, 76 Path not
// found. An open refused for any other reason (no memory for it, say) finds
// no file, 53; a read that fails otherwise is a device failure, 57.
constexpr std::array kErrnoCodes = std::to_array<ErrnoCode>({
    {ENOENT, 53, 57},       {EMFILE, 53, 57},
    {ENFILE, 53, 57},       {ENOTDIR, 76, 76},
    {ENAMETOOLONG, 76, 76}, {ELOOP, 76, 76},
    {EACCES, 75, 75},       {EPERM, 75, 75},
    {ETXTBSY, 70, 70},      {EAGAIN, 70, 70},
    {EISDIR, 54, 54},       {EINVAL, 53, 54},  // at the open: a name the file system cannot hold
    {EBADF, 54, 54},        {ENXIO, 68, 68},
    {ENODEV, 68, 68},       {EBUSY, 71, 71},
#ifdef ENOMEDIUM  // Linux only
    {ENOMEDIUM, 71, 71},
#endif
    {EIO, 57, 72},          {ETIMEDOUT, 57, 57},  // a network file system that does not answer
});
static_assert(EWOULDBLOCK == EAGAIN, "a lock's EWOULDBLOCK is covered by EAGAIN");

constexpr int kOtherOpenFailure = 53;
constexpr int kOtherReadFailure = 57;

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
  }
  return true;
}

struct SplitPath {
  std::string folder;  // with its trailing '/', empty for the current one
  std::string name;
};

SplitPath Split(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return {"", std::string(path)};
  }
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

// ENOENT for a path whose folder is not there is "Path not found".
bool FolderMissing(const std::string& folder) {
  if (folder.empty()) {
    return false;
  }
  struct stat status {};
  return stat(folder.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

int OpenReadOnly(const std::string& path) {
  int fd = -1;
  do {
    // Non-blocking for the open itself: a FIFO with no writer would hold
    // it forever.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

enum class Waited : std::uint8_t { Ready, KeyPressed };

// Until the file has more to give, or a key comes (left unread, for the
// program to see). A signal that ends the program ends it here too; any
// other one only interrupts the wait.
Waited AwaitMore(int fd, int keyDescriptor) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {keyDescriptor, POLLIN, 0}};
    const nfds_t count = keyDescriptor >= 0 ? 2 : 1;
    if (poll(fds, count, -1) < 0) {
      continue;  // EINTR
    }
    if (count == 2 && fds[1].revents != 0) {
      return Waited::KeyPressed;
    }
    if (fds[0].revents != 0) {
      return Waited::Ready;  // data, the writer's end, or an error the read reports
    }
  }
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, int keyDescriptor) : fd_(fd), keyDescriptor_(keyDescriptor) {}
  ~PosixFile() override { close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  ReadResult Read(std::span<std::uint8_t> buffer) override {
    ReadResult result;
    while (result.count < buffer.size()) {
      const ssize_t count = read(fd_, buffer.data() + result.count, buffer.size() - result.count);
      if (count > 0) {
        result.count += static_cast<std::size_t>(count);
      } else if (count == 0) {
        break;
      } else if (errno == EAGAIN) {
        // A FIFO or a slow device: it is read to its end like a file.
        if (AwaitMore(fd_, keyDescriptor_) == Waited::KeyPressed) {
          break;
        }
      } else if (errno != EINTR) {
        result.errorCode = FileErrorCode(errno, FileStep::Read);
        break;
      }
    }
    return result;
  }

 private:
  int fd_;
  int keyDescriptor_;
};

OpenResult Opened(int fd, int keyDescriptor) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // A regular file never waits; reading it blocking is the plain way.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
  }
  return {std::make_unique<PosixFile>(fd, keyDescriptor), 0};
}

OpenResult Refused(int errnoValue) {
  OpenResult result;
  result.errorCode = FileErrorCode(errnoValue, FileStep::Open);
  result.absent = errnoValue == ENOENT || errnoValue == ENOTDIR;
  result.systemError = errnoValue;
  return result;
}

}  // namespace

int FileErrorCode(int errnoValue, FileStep step) {
  for (const ErrnoCode& row : kErrnoCodes) {
    if (row.errnoValue == errnoValue) {
      return step == FileStep::Open ? row.openCode : row.readCode;
    }
  }
  return step == FileStep::Open ? kOtherOpenFailure : kOtherReadFailure;
}

std::optional<std::string> FindIgnoringCase(std::string_view path) {
  const SplitPath split = Split(path);
  if (split.name.empty()) {
    return std::nullopt;
  }
  DIR* folder = opendir(split.folder.empty() ? "." : split.folder.c_str());
  if (folder == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (EqualIgnoringCase(name, split.name) && (!found || name < *found)) {
      found = std::string(name);
    }
  }
  closedir(folder);
  if (!found) {
    return std::nullopt;
  }
  return split.folder + *found;
}

OpenResult PosixFileSystem::OpenForReading(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    return Refused(ENOENT);  // no such name can exist
  }
  const std::string path(name);
  int fd = OpenReadOnly(path);
  if (fd < 0 && errno == ENOENT) {
    if (FolderMissing(Split(path).folder)) {
      return Refused(ENOTDIR);
    }
    if (const auto other = FindIgnoringCase(path)) {
      fd = OpenReadOnly(*other);
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) {
    return Refused(errno);
  }
  return Opened(fd, keyDescriptor_);
}

}  // namespace velqua
