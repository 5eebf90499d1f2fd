#include "kit/files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "kit/files/link_walk.h"
#include "kit/files/temporary_file.h"
#include "kit/kit_error.h"

namespace velqua {

namespace {

constexpr const char* kTerminalRefused =
    "it is a terminal, and the output is binary (--force writes it all the same)";

constexpr const char* kReplaced = "it was replaced by something else meanwhile";

constexpr std::size_t kCopyBlock = 1 << 20;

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
  LinkTarget target = FollowLinks(name);
  if (target.changed) {
    Fail(kReplaced);
  }
  if (target.path.empty()) {
    Fail(errno);
  }
  folder_ = std::move(target.folder);
  leaf_ = target.leaf;
  if (target.exists) {
    judged_ = target.status;
  }
  const mode_t kind = target.status.st_mode & S_IFMT;
  if (target.descriptor) {
    OpenThrough(request, target.ownDescriptor, false);
  } else if (!target.exists) {
    StartReplacing(nullptr);
  } else if (kind == S_IFDIR) {
    Fail("it is a folder");
  } else if (kind == S_IFBLK) {
    Fail("it is a block device");
  } else if (kind == S_IFREG) {
    StartReplacing(&target.status);
  } else {
    OpenThrough(request, -1, true);
  }
}

OutputFile::~OutputFile() {
  if (!committed_) {
    Discard();
  }
}

// A /proc/PID/fd/N name is opened as the kernel follows it: that is what
// it means. Anything else was judged without its link followed, and is
// opened so.
void OutputFile::OpenThrough(const OutputRequest& request, int own, bool judged) {
  // Our own descriptor is shared, not opened anew, so that its offset and
  // its append mode hold (a new opening would write from byte 0).
  fd_ = own >= 0 ? ::fcntl(own, F_DUPFD_CLOEXEC, 0)
                 : ::openat(folder_.get(), leaf_.c_str(),
                            O_WRONLY | O_NOCTTY | O_CLOEXEC | (judged ? O_NOFOLLOW : 0));
  if (fd_ < 0) {
    Fail(judged && errno == ELOOP ? kReplaced : std::strerror(errno));
  }
  ownsFd_ = true;
  if (judged) {
    RequireJudged(fd_);
  }
  if (request.binary && !request.allowTerminal && ::isatty(fd_) != 0) {
    Fail(kTerminalRefused);
  }
}

// What was opened is what the walk judged, or nothing is written.
void OutputFile::RequireJudged(int fd) {
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    Fail(errno);
  }
  if (!judged_ || !SameFile(opened, *judged_)) {
    Fail(kReplaced);
  }
}

// Replacing these would lose something, whatever the new file's owner:
// the file's other hard links, or the file itself where the folder does
// not let us make another.
bool OutputFile::StaysInPlace(const struct stat& existing) const {
  return existing.st_nlink > 1 || ::faccessat(folder_.get(), ".", W_OK | X_OK, 0) != 0;
}

void OutputFile::StartReplacing(const struct stat* existing) {
  // rename() would replace a file we may not write; refuse it as a plain
  // write would.
  if (existing != nullptr &&
      ::faccessat(folder_.get(), leaf_.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
    Fail(errno);
  }
  if (existing != nullptr && StaysInPlace(*existing)) {
    StartInPlace();
    return;
  }
  replacing_ = true;
  // Held before a named temporary can exist; an unnamed one needs no hold.
  held_.emplace();
  const TemporaryFile temporary = MakeTemporary(folder_.get(), leaf_, 0600);
  if (temporary.fd < 0) {
    Fail(errno);
  }
  fd_ = temporary.fd;
  ownsFd_ = true;
  temporary_ = temporary.name;
  if (temporary_.empty()) {
    held_.reset();
  }
  if (existing != nullptr && !TakesOwner(*existing)) {
    Discard();
    StartInPlace();
    return;
  }
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : NewFileMode();
  if (::fchmod(fd_, mode) != 0) {
    Fail(errno);
  }
}

// Whether the temporary has, or could be given, the old file's owner and
// group (after which the permission bits are set: a change of owner clears
// the set-user and set-group bits).
bool OutputFile::TakesOwner(const struct stat& existing) {
  struct stat made {};
  if (::fstat(fd_, &made) != 0) {
    return false;
  }
  if (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid) {
    return true;
  }
  return ::fchown(fd_, existing.st_uid, existing.st_gid) == 0;
}

// The file itself is opened now, so that a refusal comes before the work;
// the output is gathered beside it, or in the scratch folder when its own
// takes no new file. O_NONBLOCK: a FIFO put in its place meanwhile fails
// the open instead of waiting for a reader, and is refused.
void OutputFile::StartInPlace() {
  replacing_ = false;
  inPlaceFd_ = ::openat(folder_.get(), leaf_.c_str(),
                        O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (inPlaceFd_ < 0) {
    Fail(errno == ELOOP || errno == ENXIO ? kReplaced : std::strerror(errno));
  }
  RequireJudged(inPlaceFd_);
  held_.emplace();
  int stagingFolder = folder_.get();
  TemporaryFile staging = MakeTemporary(stagingFolder, leaf_, 0600);
  const HeldDescriptor scratch(staging.fd < 0 ? OpenFolder(AT_FDCWD, ScratchFolder(), true) : -1);
  if (scratch) {
    stagingFolder = scratch.get();
    staging = MakeTemporary(stagingFolder, "velqua-kit", 0600);
  }
  if (staging.fd < 0) {
    Fail(errno);
  }
  fd_ = staging.fd;
  ownsFd_ = true;
  if (!staging.name.empty()) {
    ::unlinkat(stagingFolder, staging.name.c_str(), 0);
  }
  held_.reset();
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
  if (held_ && held_->Pending()) {
    Fail("interrupted");
  }
}

void OutputFile::Commit() {
  if (inPlaceFd_ >= 0) {
    CopyInPlace();
  } else if (replacing_) {
    Replace();
  } else if (ownsFd_) {
    CloseOutput();
  }
  committed_ = true;
  Discard();
}

void OutputFile::Replace() {
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    Fail(errno);
  }
  if (!held_) {
    held_.emplace();
  }
  if (held_->Pending()) {
    Fail("interrupted");
  }
  if (temporary_.empty()) {
    temporary_ = NameTemporary(fd_, folder_.get(), leaf_);
    if (temporary_.empty()) {
      Fail(errno);
    }
  }
  CloseOutput();
  // The rename replaces the entry, never what a link there leads to; the
  // file judged is still the one it replaces.
  struct stat now {};
  if (judged_ && (::fstatat(folder_.get(), leaf_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
                  !SameFile(now, *judged_))) {
    Fail(kReplaced);
  }
  if (::renameat(folder_.get(), temporary_.c_str(), folder_.get(), leaf_.c_str()) != 0) {
    Fail(errno);
  }
  temporary_.clear();
}

// From the first byte over the old ones, then cut to length: the file keeps
// its inode, and with it its links, owner and place.
void OutputFile::CopyInPlace() {
  held_.emplace();
  if (held_->Pending()) {
    Fail("interrupted");
  }
  std::vector<char> block(kCopyBlock);
  off_t at = 0;
  for (;;) {
    const ssize_t count = ::pread(fd_, block.data(), block.size(), at);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      Fail(errno);
    }
    if (count == 0) {
      break;
    }
    for (ssize_t done = 0; done < count;) {
      const ssize_t written = ::pwrite(inPlaceFd_, block.data() + done,
                                       static_cast<std::size_t>(count - done), at + done);
      if (written < 0 && errno != EINTR) {
        Fail(errno);
      }
      done += std::max<ssize_t>(written, 0);
    }
    at += count;
  }
  if (::ftruncate(inPlaceFd_, at) != 0 || (::fsync(inPlaceFd_) != 0 && errno != EINVAL)) {
    Fail(errno);
  }
  const int fd = inPlaceFd_;
  inPlaceFd_ = -1;
  if (::close(fd) != 0) {
    Fail(errno);
  }
}

void OutputFile::CloseOutput() {
  const int fd = fd_;
  fd_ = -1;
  ownsFd_ = false;
  if (::close(fd) != 0) {
    Fail(errno);
  }
}

void OutputFile::Fail(int error) {
  Fail(std::strerror(error));
}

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
  if (inPlaceFd_ >= 0) {
    ::close(inPlaceFd_);
  }
  inPlaceFd_ = -1;
  if (!temporary_.empty()) {
    ::unlinkat(folder_.get(), temporary_.c_str(), 0);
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
