#include "kit/files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "kit/kit_error.h"
#include "tests/unit/scratch_folder.h"

namespace velqua {
namespace {

namespace fs = std::filesystem;

// What a terminal's master side has received, waiting up to a second for
// the bytes a write on the other side still has on their way.
std::string ReadFromMaster(int master, std::size_t expected) {
  std::string received;
  char buffer[64];
  pollfd ready{.fd = master, .events = POLLIN, .revents = 0};
  // A time-out or an error ends the loop with what has come so far, so missing bytes fail the
  // caller's comparison instead of hanging the test.
  while (received.size() < expected && ::poll(&ready, 1, 1000) > 0) {
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0)
      break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  return received;
}

class OutputFileInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("velqua-output");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
    ::chmod(At(name).c_str(), mode);
  }
  std::string Get(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The names in the folder, sorted: nothing is left behind beside them.
  std::string Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
      text += (text.empty() ? "" : " ") + name;
    }
    return text;
  }
  // A character device made here, or false where the system refuses it
  // (not root, or a folder mounted nodev).
  bool MakeDevice(const std::string& name, unsigned major, unsigned minor) const {
    return ::mknod(At(name).c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0 &&
           ::access(At(name).c_str(), W_OK) == 0;
  }
  std::string FailureOf(const std::string& name, const std::string& bytes,
                        const OutputRequest& request = {}) const {
    try {
      WriteOutputFile(name, bytes, request);
    } catch (const KitFailure& failure) {
      return failure.what();
    }
    return "";
  }

  fs::path folder_;
};

// lstat does not follow a link, so a link shows as itself. The result holds the file type as well
// as the permission bits, which is why callers compare with S_IFREG | mode.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

TEST_F(OutputFileInFolder, RegularFilesAreReplacedWholeKeepingTheirBits) {
  // The umask can be read only by setting it; the second call puts it back. With a mask of 022 a
  // new file is expected to have 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct Row {
    const char* name;
    std::function<void()> before;  // what stands there
    mode_t mode;                   // of out afterwards
  } rows[] = {
      {"new file", [] {}, 0666 & ~mask},
      {"longer file", [&] { Put("out", std::string(10000, 'x'), 0640); }, 0640},
      {"executable", [&] { Put("out", "old", 0750); }, 0750},
  };
  for (const Row& row : rows) {
    // Each row starts without out, and removing a name that does not exist is no error. The row of
    // 10000 bytes would show an old tail left behind the three new bytes.
    fs::remove(At("out"));
    row.before();
    WriteOutputFile(At("out"), "new");
    EXPECT_EQ(Get("out"), "new") << row.name;
    EXPECT_EQ(ModeOf(At("out")), S_IFREG | row.mode) << row.name;
    EXPECT_EQ(Names(), "out") << row.name;
  }
}

// From here on in this process the kernel refuses unnamed files
// (O_TMPFILE) as a file system without them does, with EOPNOTSUPP: a
// seccomp filter on openat's flags. False where the filter cannot be set.
bool RefuseUnnamedFiles() {
  constexpr unsigned kUnnamed = O_TMPFILE & ~O_DIRECTORY;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// RUN in a child of its own, whose exit status it returns (0 for true);
// 2 where the child could not refuse unnamed files.
int InChildWithoutUnnamedFiles(const std::function<bool()>& run) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(!RefuseUnnamedFiles() ? 2 : run() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// Where the file system makes no unnamed files, the temporary is a named
// one made exclusively beside the target, never over a planted link, and
// gone afterwards whether the output was made final or not.
TEST_F(OutputFileInFolder, WithoutUnnamedFilesANamedTemporaryIsMadeAndRemoved) {
  Put("victim", "keep");
  Put("linked", "old");
  ASSERT_EQ(::link(At("linked").c_str(), At("other").c_str()), 0);
  fs::create_symlink("victim", At(".out.XXXXXX"));
  const int status = InChildWithoutUnnamedFiles([this] {
    const bool refused =
        ::open(folder_.c_str(), O_TMPFILE | O_RDWR, 0600) < 0 && errno == EOPNOTSUPP;
    bool named = false;
    {
      OutputFile abandoned(At("out"));
      abandoned.Write("never made final");
      for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        named = named || (name.starts_with(".out.") && name != ".out.XXXXXX");
      }
    }
    const bool nothingLeft = Names() == ".out.XXXXXX linked other victim";
    WriteOutputFile(At("out"), "replaced");
    WriteOutputFile(At("linked"), "in place");
    return refused && named && nothingLeft;
  });
  if (status == 2) {
    GTEST_SKIP() << "this system sets no seccomp filter";
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Get("out"), "replaced");
  EXPECT_EQ(Get("other"), "in place");
  EXPECT_EQ(Get("victim"), "keep");
  EXPECT_EQ(Names(), ".out.XXXXXX linked other out victim");
}

TEST_F(OutputFileInFolder, ANameAsLongAsTheFolderTakesIsWritten) {
  // A temporary name made by adding to this one would be longer than a folder entry may be.
  const std::string longest(NAME_MAX, 'n');
  Put(longest, "old");
  WriteOutputFile(At(longest), "new");
  EXPECT_EQ(Get(longest), "new");
  EXPECT_EQ(Names(), longest);
}

TEST_F(OutputFileInFolder, LinksAreFollowedAndStay) {
  fs::create_directory(At("art"));
  Put("art/target", "old");
  fs::create_symlink("art/target", At("link"));
  fs::create_symlink("link", At("link2"));
  // The target does not exist yet: the write has to create art/later and leave the link as it is.
  fs::create_symlink("art/later", At("dangling"));
  WriteOutputFile(At("link2"), "through two links");
  EXPECT_TRUE(fs::is_symlink(At("link")));
  EXPECT_TRUE(fs::is_symlink(At("link2")));
  EXPECT_EQ(Get("art/target"), "through two links");
  WriteOutputFile(At("dangling"), "made");
  EXPECT_TRUE(fs::is_symlink(At("dangling")));
  EXPECT_EQ(Get("art/later"), "made");
  // A link to itself never resolves, so the system's ELOOP text is expected after the path.
  fs::create_symlink("loop", At("loop"));
  EXPECT_EQ(FailureOf(At("loop"), "x"),
            At("loop") + ": cannot write: Too many levels of symbolic links");
  EXPECT_EQ(Names(), "art dangling link link2 loop");
}

TEST_F(OutputFileInFolder, APlantedLinkIsNeverWrittenThrough) {
  // The temporary name of old, "OUT.part", and one of the new pattern: the
  // temporary is made exclusively under a name nobody can guess.
  Put("victim", "keep");
  fs::create_symlink("victim", At("out.part"));
  for (const char* guess : {".out.000000", ".out.XXXXXX", ".out.aaaaaa"}) {
    fs::create_symlink("victim", At(guess));
  }
  // The first write creates out and the others replace it, so both ways are tried with the links
  // in place.
  for (int i = 0; i < 20; i++) {
    WriteOutputFile(At("out"), "fresh");
  }
  EXPECT_EQ(Get("victim"), "keep");
  EXPECT_EQ(Get("out"), "fresh");
  EXPECT_EQ(Names(), ".out.000000 .out.XXXXXX .out.aaaaaa out out.part victim");
}

// In a sticky, world-writable folder a link is followed only when it is
// the follower's or the folder owner's, as the kernel's fs.protected_symlinks
// has it, on every part of the name.
TEST_F(OutputFileInFolder, LinksPlantedInASharedFolderAreNotFollowed) {
  // Giving a link to another user takes root, so this part is left out for anyone else.
  if (::geteuid() == 0 && ::getuid() == 0) {
    constexpr uid_t kOther = 65534;
    fs::create_directory(At("shared"));
    fs::create_directory(At("mine"));
    ASSERT_EQ(::chmod(At("shared").c_str(), 01777), 0);
    Put("mine/precious", "keep");
    struct Row {
      const char* link;
      const char* to;
      uid_t owner;
      const char* written;  // the name the write goes to
      bool followed;
    } rows[] = {
        {"shared/planted", "../mine/precious", kOther, "shared/planted", false},
        {"shared/folder", "../mine", kOther, "shared/folder/precious", false},
        {"shared/own", "../mine/own", 0, "shared/own", true},
    };
    // The second row has its link in the middle of the name: shared/folder leads to mine, and the
    // write to precious below it must fail just as one through a final link does.
    for (const Row& row : rows) {
      fs::create_symlink(row.to, At(row.link));
      ASSERT_EQ(::lchown(At(row.link).c_str(), row.owner, row.owner), 0);
      const std::string failure = FailureOf(At(row.written), "new");
      EXPECT_EQ(failure, row.followed ? "" : At(row.written) + ": cannot write: Permission denied")
          << row.link;
    }
    EXPECT_EQ(Get("mine/precious"), "keep");
    EXPECT_EQ(Get("mine/own"), "new");
    // The folder's owner's link is followed.
    ASSERT_EQ(::chown(At("shared").c_str(), kOther, kOther), 0);
    // The same name was refused in the first row. Now the link and the shared folder have the same
    // owner, so the write goes through to mine/precious.
    EXPECT_EQ(FailureOf(At("shared/planted"), "theirs"), "");
    EXPECT_EQ(Get("mine/precious"), "theirs");
  }
  // Outside a shared folder, a link of anybody's is followed.
  fs::create_directory(At("plain"));
  fs::create_symlink("../target", At("plain/link"));
  EXPECT_EQ(FailureOf(At("plain/link"), "through"), "");
  EXPECT_EQ(Get("target"), "through");
}

// Where a replacement would lose something, the file is written over in
// place: it keeps its inode, so its other links see the new bytes.
TEST_F(OutputFileInFolder, AFileWithOtherLinksIsWrittenInPlace) {
  Put("out", std::string(5000, 'o'), 0640);
  ASSERT_EQ(::link(At("out").c_str(), At("other").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat(At("out").c_str(), &before), 0);
  {
    // The block ends the object's life without a Commit. The bytes must be held back until then
    // even for a file written in place, or the other link would already show them.
    OutputFile output(At("out"));
    output.Write("half of it");
  }
  EXPECT_EQ(Get("other"), std::string(5000, 'o')) << "without Commit nothing changes";
  // Five bytes go over 5000 in the same inode, so the old tail has to be cut off as well.
  WriteOutputFile(At("out"), "short");
  struct stat after {};
  ASSERT_EQ(::stat(At("out").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Get("other"), "short");
  EXPECT_EQ(ModeOf(At("out")), S_IFREG | 0640);
  EXPECT_EQ(Names(), "other out");
}

TEST_F(OutputFileInFolder, DevicesAndFifosAreWrittenThroughNeverReplaced) {
  if (!MakeDevice("null", 1, 3) || !MakeDevice("full", 1, 7)) {
    GTEST_SKIP() << "this system makes no character devices here";
  }
  fs::create_symlink("null", At("link-to-null"));
  WriteOutputFile(At("null"), "gone");
  WriteOutputFile(At("link-to-null"), "gone");
  EXPECT_TRUE(S_ISCHR(ModeOf(At("null"))));
  // The full device answers each write with ENOSPC, which shows that an error while writing, not
  // just while opening, reaches the message.
  EXPECT_EQ(FailureOf(At("full"), "x"), At("full") + ": cannot write: No space left on device");
  EXPECT_TRUE(S_ISCHR(ModeOf(At("full"))));
  EXPECT_EQ(Names(), "full link-to-null null");
}

TEST_F(OutputFileInFolder, FifoIsWrittenThrough) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  // The reader is opened first, as opening a FIFO for writing waits for one; O_NONBLOCK keeps this
  // open from waiting for a writer in turn. The five bytes then stay in the FIFO until they are
  // read.
  const int reader = ::open(At("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  WriteOutputFile(At("fifo"), "piped");
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer), "piped");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(ModeOf(At("fifo"))));
  EXPECT_EQ(Names(), "fifo");
}

TEST_F(OutputFileInFolder, RefusedPlacesNameThePathAndLeaveNothing) {
  fs::create_directory(At("folder"));
  Put("plain", "text");
  struct Row {
    std::string name;
    std::string reason;
  } rows[] = {
      {At("folder"), "it is a folder"},
      {At("plain/inside"), "Not a directory"},
      {At("missing/out"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const Row& row : rows) {
    // The empty name leaves nothing before the colon: ": cannot write: No such file or directory".
    EXPECT_EQ(FailureOf(row.name, "x"), row.name + ": cannot write: " + row.reason) << row.name;
  }
  EXPECT_EQ(Get("plain"), "text");
  EXPECT_EQ(Names(), "folder plain");
}

// Root writes everywhere: as root, the refusals are tried as a user without
// privileges (uid and gid 65534) for as long as this lives, with the test's
// folder open to that user as the user's own would be. The real ids change
// too, as access() asks about them; the saved ones stay root's, to come back.
class AsUserWithoutPrivileges {
 public:
  explicit AsUserWithoutPrivileges(const fs::path& folder) : root_(::geteuid() == 0) {
    if (root_) {
      // mkdtemp makes the folder with mode 0700, which would keep uid 65534 out of it altogether.
      fs::permissions(folder, fs::perms::all);
      // The group ids go first, because without uid 0 the process may no longer change them.
      dropped_ = ::setresgid(65534, 65534, 0) == 0 && ::setresuid(65534, 65534, 0) == 0;
    }
  }
  ~AsUserWithoutPrivileges() {
    // The way back runs in the opposite order: the saved uid 0 is taken up again and gives the
    // right to restore the groups. If that fails the process stops, since later tests would run
    // under the wrong user.
    if (root_ && (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0)) {
      std::abort();
    }
  }
  AsUserWithoutPrivileges(const AsUserWithoutPrivileges&) = delete;
  AsUserWithoutPrivileges& operator=(const AsUserWithoutPrivileges&) = delete;
  // Also true for a user who was not root, as there is nothing to give up.
  bool Ready() const { return !root_ || dropped_; }

 private:
  bool root_;
  bool dropped_ = false;
};

TEST_F(OutputFileInFolder, UnwritablePlacesAreRefused) {
  fs::create_directory(At("locked"));
  Put("locked/old", "old", 0644);
  Put("readonly", "keep", 0444);
  ::chmod(At("locked").c_str(), 0555);
  // Made only after the files are prepared, and destroyed at the end of the test body, so that
  // TearDown runs as the first user again.
  const AsUserWithoutPrivileges user(folder_);
  ASSERT_TRUE(user.Ready()) << "cannot become uid 65534: " << std::strerror(errno);
  EXPECT_EQ(FailureOf(At("locked/new"), "x"),
            At("locked/new") + ": cannot write: Permission denied");
  // The folder lets this user replace files, so a rename over readonly would succeed; the refusal
  // has to come from the file's own mode.
  EXPECT_EQ(FailureOf(At("readonly"), "x"), At("readonly") + ": cannot write: Permission denied");
  EXPECT_EQ(Get("readonly"), "keep");
  EXPECT_EQ(Get("locked/old"), "old");
}

TEST_F(OutputFileInFolder, WithoutCommitNothingChanges) {
  Put("out", "old");
  {
    OutputFile output(At("out"));
    output.Write("half of it");
  }
  EXPECT_EQ(Get("out"), "old");
  EXPECT_EQ(Names(), "out");
}

TEST_F(OutputFileInFolder, DashIsStandardOutputAndATerminalTakesNoBinary) {
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  // The dash selects the descriptor in the request. The 11 bytes fit in the pipe's buffer, so one
  // thread can write them and then read them.
  WriteOutputFile("-", "to the pipe", {.standardOutput = pipe[1]});
  char buffer[32] = {};
  EXPECT_EQ(::read(pipe[0], buffer, sizeof buffer), 11);
  EXPECT_EQ(std::string(buffer), "to the pipe");
  ::close(pipe[0]);
  ::close(pipe[1]);
  EXPECT_EQ(Names(), "") << "no file named -";

  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // The other side of the pseudo-terminal can be opened only after grantpt and unlockpt. O_NOCTTY
  // keeps it from becoming the test's controlling terminal.
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const std::string side = ::ptsname(terminal);
  const int other = ::open(side.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  const std::string refused =
      "cannot write: it is a terminal, and the output is binary (--force writes it all the same)";
  EXPECT_EQ(FailureOf("-", "RIFF", {.standardOutput = other}), "standard output: " + refused);
  // The terminal's own path is refused like the descriptor, and with a default request, so output
  // counts as binary unless the caller says otherwise.
  EXPECT_EQ(FailureOf(side, "RIFF"), side + ": " + refused);
  EXPECT_EQ(FailureOf("-", "text", {.binary = false, .standardOutput = other}), "");
  EXPECT_EQ(FailureOf("-", "RIFF", {.allowTerminal = true, .standardOutput = other}), "");
  // Only the two permitted writes arrive, 4 + 4 bytes. Anything sent by the refused ones before
  // them would stand in front.
  EXPECT_EQ(ReadFromMaster(terminal, 8), "textRIFF");
  ::close(other);
  ::close(terminal);
}

TEST_F(OutputFileInFolder, OwnDescriptorNamesKeepTheirOffsetAndAppending) {
  Put("log", "old;");
  const int fd = ::open(At("log").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  // Both names stand for the descriptor that is already open. Replacing or truncating the file
  // behind it would lose "old;", while writing through it adds "more;" once for each name.
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    WriteOutputFile(prefix + std::to_string(fd), "more;");
  }
  ::close(fd);
  EXPECT_EQ(Get("log"), "old;more;more;");
  EXPECT_EQ(Names(), "log");
}

}  // namespace
}  // namespace velqua
