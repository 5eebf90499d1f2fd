#include "kit/files/link_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/unit/scratch_folder.h"

namespace velqua {
namespace {

namespace fs = std::filesystem;

// The links under /proc report a size that is no length (0, or 64 for a
// descriptor's): their text is read whole all the same, however long.
TEST(LinkText, IsReadWholeWhateverSizeTheLinkReports) {
  const fs::path folder = MakeScratchFolder("velqua-links");
  ASSERT_FALSE(folder.empty());
  fs::path deep = folder;
  for (int i = 0; i < 12; i++) {
    deep /= std::string(200, static_cast<char>('a' + i));
  }
  fs::create_directories(deep);
  const std::string file = (deep / "file").string();
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  struct stat status {};
  ASSERT_EQ(::lstat(name.c_str(), &status), 0);
  ASSERT_LT(status.st_size, 256) << "the size reported is no length";
  for (const off_t reported : {off_t{0}, status.st_size}) {
    EXPECT_EQ(ReadLinkText(AT_FDCWD, name, reported), file) << "reported " << reported;
  }
  ::close(fd);

  fs::create_symlink(file, folder / "plain");
  EXPECT_EQ(ReadLinkText(AT_FDCWD, (folder / "plain").string(), 0), file);
  errno = 0;
  EXPECT_EQ(ReadLinkText(AT_FDCWD, (folder / "missing").string(), 0), "");
  EXPECT_EQ(errno, ENOENT);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velqua
