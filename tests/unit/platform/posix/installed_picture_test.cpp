/*
 * Checks that the picture's path is derived from the program's own path, and that the lookup for
 * the running program can come back empty.
 */
#include "platform/posix/installed_picture.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

// Taken from the program's folder: for "/usr/bin/velqua" that is "/usr/bin", ".." leads to "/usr",
// and the rest is appended.
constexpr const char* kFromProgram = "../share/velqua/VELQUA.SCR";

TEST(InstalledPicture, FollowsTheProgramWhereverItIsInstalled) {
  struct Row {
    const char* program;
    const char* picture;
  };
  // In "/velqua" the ".." stays at the root; a relative program path gives a relative picture
  // path.
  const Row rows[] = {
      {"/usr/bin/velqua", "/usr/share/velqua/VELQUA.SCR"},
      {"/usr/local/bin/velqua", "/usr/local/share/velqua/VELQUA.SCR"},
      {"/opt/velqua/bin/velqua", "/opt/velqua/share/velqua/VELQUA.SCR"},
      {"/tmp/stage/opt/velqua/bin/velqua", "/tmp/stage/opt/velqua/share/velqua/VELQUA.SCR"},
      {"/home/u/.local/bin/velqua", "/home/u/.local/share/velqua/VELQUA.SCR"},
      {"/a b/bin/velqua", "/a b/share/velqua/VELQUA.SCR"},
      {"/bin/velqua", "/share/velqua/VELQUA.SCR"},
      {"/velqua", "/share/velqua/VELQUA.SCR"},
      {"bin/velqua", "share/velqua/VELQUA.SCR"},
  };
  for (const Row& row : rows) {
    // Compared as text, so a ".." left in the result fails.
    EXPECT_EQ(PictureBesideProgram(row.program, kFromProgram).string(), row.picture) << row.program;
  }
}

// The test program sits in the build folder, where nothing is installed.
TEST(InstalledPicture, OutsideAnInstallationThereIsNone) {
  EXPECT_EQ(InstalledPicture(), std::nullopt);
}

}  // namespace
}  // namespace velqua
