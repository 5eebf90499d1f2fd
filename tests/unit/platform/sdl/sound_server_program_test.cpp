#include "platform/sdl/sound_server_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unit/told_child.h"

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

// A socket made as a service manager activates one: a process of its own
// (named "activator") binds and listens, then starts a server (a child
// named SERVER, unless null) that inherits the listening socket and would
// serve it; both hold it until the object goes. SO_PEERCRED names the
// activator, which called listen().
class ActivatedSocket {
 public:
  ActivatedSocket(const fs::path& path, const char* server)
      : activator_([path, server](const auto& sayAndHold) { sayAndHold(Activate(path, server)); }) {
    // The activator says its byte, and the server it started its own.
    ready_ = activator_.Said() == char{1} && (server == nullptr || activator_.Said() == char{1});
  }

  bool Ready() const { return ready_; }

 private:
  // In the activator: the socket bound and listened on, the server started.
  static char Activate(const fs::path& path, const char* server) {
    prctl(PR_SET_NAME, "activator");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0) {
      return 0;
    }
    if (server != nullptr && fork() == 0) {
      prctl(PR_SET_NAME, server);
    }
    return 1;
  }

  ToldChild activator_;
  bool ready_ = false;
};

// The server that holds the activated socket is the one named; where none
// that is a sound server holds it, the activator's name stands, which the
// caller cannot take for PipeWire's (it keeps PulseAudio's ways).
TEST_F(PulseServerProgramTest, AnActivatedSocketIsNamedForTheServerThatHoldsIt) {
  struct Row {
    const char* server;  // the program the activator starts, or none
    const char* named;
  } rows[] = {
      {"pipewire-pulse", "pipewire-pulse"}, {"pipewire", "pipewire"}, {"pulseaudio", "pulseaudio"},
      {"not-a-server", "activator"},        {nullptr, "activator"},
  };
  int made = 0;
  for (const Row& row : rows) {
    const fs::path socket = folder_ / ("activated-" + std::to_string(made++));
    const ActivatedSocket activated(socket, row.server);
    ASSERT_TRUE(activated.Ready()) << (row.server ? row.server : "none");
    setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
    EXPECT_EQ(PulseServerProgram(), row.named) << (row.server ? row.server : "none");
  }
}

TEST(SoundServerProgram, IsToldByItsName) {
  for (const char* server : {"pulseaudio", "pipewire", "pipewire-pulse"}) {
    EXPECT_TRUE(IsSoundServerProgram(server)) << server;
  }
  for (const char* other : {"systemd", "activator", "", "pulse", "wireplumber"}) {
    EXPECT_FALSE(IsSoundServerProgram(other)) << other;
  }
}

}  // namespace
}  // namespace velqua
