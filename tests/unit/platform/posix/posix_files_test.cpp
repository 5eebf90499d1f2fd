#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/scratch_folder.h"

namespace velqua {
namespace {

namespace fs = std::filesystem;

TEST(PosixFiles, ErrnoToRunTimeErrorCodes) {
  struct Row {
    const char* name;
    int errnoValue;
    int openCode;
    int readCode;
  };
  const Row rows[] = {
      {"ENOENT", ENOENT, 53, 57},
      {"EMFILE", EMFILE, 53, 57},
      {"ENFILE", ENFILE, 53, 57},
      {"ENOTDIR", ENOTDIR, 76, 76},
      {"EACCES", EACCES, 75, 75},
      {"EPERM", EPERM, 75, 75},
      {"ETXTBSY", ETXTBSY, 70, 70},
      {"EAGAIN (a lock)", EAGAIN, 70, 70},
      {"EISDIR", EISDIR, 54, 54},
      {"ENXIO", ENXIO, 68, 68},
      {"ENODEV", ENODEV, 68, 68},
      {"EBUSY", EBUSY, 71, 71},
#ifdef ENOMEDIUM
      {"ENOMEDIUM", ENOMEDIUM, 71, 71},
#endif
      {"EIO", EIO, 57, 72},
      {"EINVAL", EINVAL, 53, 54},
      {"ETIMEDOUT", ETIMEDOUT, 57, 57},
      {"ENOMEM (other)", ENOMEM, 53, 57},
      {"EOVERFLOW (other)", EOVERFLOW, 53, 57},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FileErrorCode(row.errnoValue, FileStep::Open), row.openCode) << row.name;
    EXPECT_EQ(FileErrorCode(row.errnoValue, FileStep::Read), row.readCode) << row.name;
  }
}

class PosixFilesInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("velqua-files");
    ASSERT_FALSE(folder_.empty());
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The whole content, or the error code of the open or of the read.
  static std::string ReadAll(std::string_view name, int* errorCode = nullptr) {
    PosixFileSystem files;
    OpenResult opened = files.OpenForReading(name);
    if (errorCode != nullptr) {
      *errorCode = opened.errorCode;
    }
    if (!opened.file) {
      return "";
    }
    std::uint8_t buffer[64];
    const ReadResult result = opened.file->Read(buffer);
    if (errorCode != nullptr && result.errorCode != 0) {
      *errorCode = result.errorCode;
    }
    return std::string(reinterpret_cast<const char*>(buffer), result.count);
  }

  fs::path folder_;
  fs::path previous_;
};

TEST_F(PosixFilesInFolder, NameMatchesWithoutRegardToCase) {
  Write("Velqua.Scr", "picture");
  fs::create_directory("Sub");
  Write("Sub/Tune.Txt", "tune");
  EXPECT_EQ(ReadAll("Velqua.Scr"), "picture");
  EXPECT_EQ(ReadAll("VELQUA.SCR"), "picture");
  EXPECT_EQ(ReadAll("velqua.scr"), "picture");
  EXPECT_EQ(ReadAll("Sub/TUNE.TXT"), "tune");
  EXPECT_EQ(ReadAll((folder_ / "sub" / "tune.txt").string()), "");  // only the last component
  EXPECT_EQ(FindIgnoringCase("VELQUA.SCR"), "Velqua.Scr");
  EXPECT_EQ(FindIgnoringCase("Sub/tune.TXT"), "Sub/Tune.Txt");
  EXPECT_EQ(FindIgnoringCase("missing"), std::nullopt);
}

TEST_F(PosixFilesInFolder, ExactNameWinsThenTheFirstInByteOrder) {
  Write("a.txt", "lower");
  Write("A.TXT", "upper");
  EXPECT_EQ(ReadAll("a.txt"), "lower");
  EXPECT_EQ(ReadAll("A.TXT"), "upper");
  EXPECT_EQ(ReadAll("A.txt"), "upper");  // "A.TXT" < "a.txt"
}

TEST_F(PosixFilesInFolder, FailuresGiveTheirCodes) {
  Write("plain", "x");
  fs::create_directory("folder");
  int code = 0;
  ReadAll("missing", &code);
  EXPECT_EQ(code, 53) << "missing file";
  ReadAll("nofolder/file", &code);
  EXPECT_EQ(code, 76) << "missing folder";
  ReadAll("plain/file", &code);
  EXPECT_EQ(code, 76) << "a file as a folder";
  ReadAll("folder", &code);
  EXPECT_EQ(code, 54) << "a folder read as a file";
  ReadAll(std::string_view("pla\0in", 6), &code);
  EXPECT_EQ(code, 53) << "a name with a NUL byte";
  ReadAll("", &code);
  EXPECT_EQ(code, 53) << "the empty name";
  if (geteuid() != 0) {
    Write("secret", "x");
    fs::permissions("secret", fs::perms::none);
    ReadAll("secret", &code);
    EXPECT_EQ(code, 75) << "no permission";
  }
}

// "File not found" is also the code of a file that is there and could not
// be opened; only a refusal for want of the file says it is absent.
TEST_F(PosixFilesInFolder, ARefusalSaysWhetherTheFileIsThere) {
  Write("plain", "x");
  fs::create_directory("folder");
  struct Case {
    std::string_view name;
    bool absent;
    int systemError;
  };
  const Case cases[] = {
      {"missing", true, ENOENT},     {"nofolder/file", true, ENOTDIR},
      {"plain/file", true, ENOTDIR}, {std::string_view("pla\0in", 6), true, ENOENT},
      {"folder", false, 0},  // opened; the read refuses it
  };
  PosixFileSystem files;
  for (const Case& c : cases) {
    const OpenResult opened = files.OpenForReading(c.name);
    EXPECT_EQ(opened.absent, c.absent) << c.name;
    EXPECT_EQ(opened.systemError, c.systemError) << c.name;
  }
  // No descriptor left: the file is there.
  const auto openWithoutDescriptors = [&files] {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_NOFILE, &none);
    const OpenResult opened = files.OpenForReading("plain");
    const bool there = opened.errorCode == 53 && !opened.absent && opened.systemError == EMFILE;
    std::_Exit(there ? 0 : 1);
  };
  EXPECT_EXIT(openWithoutDescriptors(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PosixFilesInFolder, ShortFileReadsWhatItHas) {
  Write("short", "abc");
  PosixFileSystem files;
  OpenResult opened = files.OpenForReading("short");
  ASSERT_TRUE(opened.file);
  std::uint8_t buffer[2];
  EXPECT_EQ(opened.file->Read(buffer).count, 2u);
  const ReadResult rest = opened.file->Read(buffer);
  EXPECT_EQ(rest.count, 1u);
  EXPECT_EQ(rest.errorCode, 0);
  EXPECT_EQ(opened.file->Read(buffer).count, 0u);
}

TEST_F(PosixFilesInFolder, FifoWithoutWriterIsAtItsEnd) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  // No writer: the open and the read return at once, with nothing.
  int code = -1;
  EXPECT_EQ(ReadAll("pipe", &code), "");
  EXPECT_EQ(code, 0);
}

// A FIFO whose writer takes its time is read like a file: to the length
// asked, or to the writer's end. The writer's pauses only make the reader
// wait; what is read is the same however the two interleave.
TEST_F(PosixFilesInFolder, FifoWithALiveWriterIsReadToItsEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::size_t asked;
    std::string read;
  };
  const Case cases[] = {
      {"the length asked, in pieces", {"abc", "de", "fgh"}, 6, "abcdef"},
      {"the writer's end first", {"ab", "c"}, 6, "abc"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0) << c.name;
    // The writer is there before the show opens the picture: a reader held
    // meanwhile lets its open return.
    const int holder = open("pipe", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int fd = open("pipe", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << c.name;
    PosixFileSystem files;
    OpenResult opened = files.OpenForReading("pipe");
    close(holder);
    ASSERT_TRUE(opened.file) << c.name;
    std::thread writer([&] {
      for (const std::string& piece : c.pieces) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
      }
      close(fd);
    });
    std::vector<std::uint8_t> buffer(c.asked);
    const ReadResult result = opened.file->Read(buffer);
    writer.join();
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(result.count)), c.read)
        << c.name;
    EXPECT_EQ(result.errorCode, 0) << c.name;
    opened.file.reset();
    fs::remove("pipe");
  }
}

// A key ends the wait for a writer that gives no more; the key stays for
// the program to read.
TEST_F(PosixFilesInFolder, KeyEndsTheWaitForASlowWriter) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  int keys[2];
  ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
  const int writer = open("pipe", O_RDWR | O_CLOEXEC);  // open, and silent after "ab"
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "ab", 2), 2);
  PosixFileSystem files(keys[0]);
  OpenResult opened = files.OpenForReading("pipe");
  ASSERT_TRUE(opened.file);
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(write(keys[1], "q", 1), 1);
  });
  std::uint8_t buffer[6];
  const ReadResult result = opened.file->Read(buffer);
  presser.join();
  EXPECT_EQ(result.count, 2u);
  EXPECT_EQ(result.errorCode, 0);
  char key = 0;
  EXPECT_EQ(read(keys[0], &key, 1), 1);
  EXPECT_EQ(key, 'q');
  close(writer);
  close(keys[0]);
  close(keys[1]);
}

}  // namespace
}  // namespace velqua
