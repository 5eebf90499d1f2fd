/*
 * Checks that PulseServerProgram names the process behind the Pulse server's local socket, and
 * returns an empty string when it finds none. The fixture listens on Unix sockets from the test
 * process itself, so the name expected is this program's own. Each test steers the lookup through
 * environment variables, which the whole process shares; the fixture therefore clears them before
 * and after every test.
 */
#include "platform/sdl/sound_server_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velqua {
namespace {

namespace fs = std::filesystem;

// Linux keeps at most 15 characters of the name in comm, so a long test binary's name is compared
// as the kernel cut it; getline drops the newline.
std::string OwnProgram() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A folder of its own, with the server variables cleared; a listening
// socket at a path inside it stands for the server (this process).
class PulseServerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/velqua-server-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    for (const char* name : kVariables) {
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const int fd : listening_) {
      close(fd);
    }
    for (const char* name : kVariables) {
      unsetenv(name);
    }
    fs::remove_all(folder_);
  }

  fs::path Listen(const fs::path& relative) {
    const fs::path path = folder_ / relative;
    fs::create_directories(path.parent_path());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator; the zeroed address and the byte held back supply it.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Nobody accepts: a connect completes while the backlog of 4 has room.
    EXPECT_EQ(listen(fd, 4), 0);
    listening_.push_back(fd);
    return path;
  }

  static constexpr const char* kVariables[] = {"PULSE_SERVER", "PULSE_RUNTIME_PATH",
                                               "XDG_RUNTIME_DIR"};
  fs::path folder_;
  std::vector<int> listening_;
};

TEST_F(PulseServerProgramTest, NamesTheProcessAtThePulseServersSocket) {
  const fs::path socket = Listen("server/native");
  const std::string lists[] = {
      "unix:" + socket.string(),
      socket.string(),
      "{0123456789abcdef}unix:" + socket.string() + " tcp:elsewhere",
      "  unix:" + socket.string(),
  };
  for (const std::string& list : lists) {
    setenv("PULSE_SERVER", list.c_str(), 1);
    EXPECT_EQ(PulseServerProgram(), OwnProgram()) << list;
  }
}

TEST_F(PulseServerProgramTest, FindsTheSocketWhereAClientLooksWithoutPulseServer) {
  Listen("runtime/pulse/native");
  setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
  EXPECT_EQ(PulseServerProgram(), OwnProgram());

  // PULSE_RUNTIME_PATH comes first; nothing listens there.
  setenv("PULSE_RUNTIME_PATH", (folder_ / "elsewhere").c_str(), 1);
  // Empty although XDG_RUNTIME_DIR still leads to a live socket: once PULSE_RUNTIME_PATH is set,
  // the other is not tried. Its socket lies directly inside, without a pulse folder between.
  EXPECT_EQ(PulseServerProgram(), "");
  Listen("elsewhere/native");
  EXPECT_EQ(PulseServerProgram(), OwnProgram());
}

TEST_F(PulseServerProgramTest, NoneWhenNothingLocalServes) {
  EXPECT_EQ(PulseServerProgram(), "");  // no variable at all
  const std::string lists[] = {
      "tcp:localhost:4713",
      "localhost",
      "unix:" + (folder_ / "nobody").string(),
      "{unclosed unix:/tmp/x",
      "unix:/" + std::string(200, 'x'),  // longer than a socket's path
      "   ",
  };
  for (const std::string& list : lists) {
    setenv("PULSE_SERVER", list.c_str(), 1);
    EXPECT_EQ(PulseServerProgram(), "") << list;
  }
  // A file that is not a socket.
  std::ofstream(folder_ / "plain") << "x";
  setenv("PULSE_SERVER", (folder_ / "plain").c_str(), 1);
  EXPECT_EQ(PulseServerProgram(), "");
}

}  // namespace
}  // namespace velqua
