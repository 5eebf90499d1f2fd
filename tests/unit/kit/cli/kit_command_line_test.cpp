#include "kit/cli/kit_command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/picture/screen_image_file.h"
#include "tests/unit/scratch_folder.h"

namespace velqua {
namespace {

namespace fs = std::filesystem;

struct KitRun {
  int status;
  std::string out, err;
};

KitRun Kit(const std::vector<std::string>& arguments, int outDescriptor = -1) {
  std::ostringstream out, err;
  KitStreams io{out, err, outDescriptor};
  const int status = RunKit(arguments, io);
  return {status, out.str(), err.str()};
}

class KitMessagesInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("velqua-messages");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  fs::path folder_;
};

// What comes from outside (a file's name, a key in a file) reaches the
// terminal only as text it shows: no sequence in it is acted on.
TEST_F(KitMessagesInFolder, NamesAndKeysAreEscaped) {
  const std::string title = At("\x1b]0;PWNED\a.ans");
  EXPECT_EQ(Kit({"scr", "from-ans", title, At("out.scr")}).err,
            "velqua-kit: " + At("^[]0;PWNED^G.ans") + ": cannot read: No such file or directory\n");
  std::string characters, grid;
  for (int row = 0; row < 25; row++) {
    characters += "x\n";
    grid += row == 3 ? "\x9b\n" : "x\n";
  }
  Put("pic.txt", characters);
  Put("pic.colours", "[legend]\nx = 1E\n  = 07\n[grid]\n" + grid);
  EXPECT_EQ(Kit({"scr", "from-text", At("pic.txt"), At("pic.colours"), At("out.scr")}).err,
            "velqua-kit: " + At("pic.colours") +
                ": line 8, column 1: the key \\x9B is not in the legend\n");
  // A warning about a file of that name, and a name in UTF-8, which prints.
  Put("\x1b[2J\xc3\xa9.ans", "\x1b[Z");
  EXPECT_EQ(
      Kit({"scr", "from-ans", At("\x1b[2J\xc3\xa9.ans"), At("out.scr")}).err,
      "velqua-kit: warning: " + At("^[[2J\xc3\xa9.ans") + ": offset 0: sequence ESC[Z ignored\n");
}

// The PC character set holds SO, BEL, CAN and the C1 controls: on a
// terminal the art goes out only in UTF-8, or when asked for all the same.
TEST_F(KitMessagesInFolder, ArtInThePcSetGoesToATerminalOnlyWithForce) {
  CellGrid cells{};
  cells[0] = Cell{0x0E, 0x07};  // SO: the Linux console would draw lines
  cells[1] = Cell{0x9B, 0x07};  // CSI, to a terminal that takes C1
  std::ofstream(At("pic.scr"), std::ios::binary) << MakeScreenImage(cells);
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int other = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  const KitRun refused = Kit({"scr", "to-ans", At("pic.scr")}, other);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "velqua-kit: standard output: cannot write: it is a terminal, and the PC character "
            "set holds bytes a terminal acts on (--utf8 writes the art for a terminal, --force "
            "as it is)\n");
  EXPECT_NE(Kit({"scr", "to-ans", At("pic.scr"), "--force"}, other).out.find('\x0e'),
            std::string::npos);
  const KitRun utf8 = Kit({"scr", "to-ans", At("pic.scr"), "--utf8"}, other);
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out.find('\x0e'), std::string::npos);
  EXPECT_NE(Kit({"scr", "to-ans", At("pic.scr")}, -1).out.find('\x0e'), std::string::npos)
      << "not a terminal: the PC set as it is";
  ::close(other);
  ::close(terminal);
}

}  // namespace
}  // namespace velqua
