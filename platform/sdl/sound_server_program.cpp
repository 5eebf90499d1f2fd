#include "platform/sdl/sound_server_program.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace velqua {

namespace {

constexpr std::array<std::string_view, 2> kServerPrograms = {"pulseaudio", "pipewire"};

// A listening socket in /proc/net/unix: its flags (__SO_ACCEPTCON).
constexpr unsigned long kListening = 0x10000;

// Unset and empty variables look the same to the caller, which then tries the next one.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// PULSE_SERVER is a list of servers, tried in turn; the first is the one
// that answers whenever it is up.
std::string SocketOfServerList(std::string_view list) {
  const std::size_t start = list.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    return {};
  }
  std::string_view server = list.substr(start);
  server = server.substr(0, server.find_first_of(" \t"));
  // "{host}unix:/run/p" becomes "unix:/run/p" here and "/run/p" below; without a closing brace the
  // result is empty.
  if (server.starts_with('{')) {
    const std::size_t close = server.find('}');
    server = close == std::string_view::npos ? std::string_view{} : server.substr(close + 1);
  }
  if (server.starts_with("unix:")) {
    return std::string(server.substr(5));
  }
  return server.starts_with('/') ? std::string(server) : std::string{};
}

std::string SocketPath() {
  // A non-empty list settles the search: if its first server is not local, the later variables are
  // not tried.
  if (const std::string list = FromEnvironment("PULSE_SERVER"); !list.empty()) {
    return SocketOfServerList(list);
  }
  if (const std::string runtime = FromEnvironment("PULSE_RUNTIME_PATH"); !runtime.empty()) {
    return runtime + "/native";
  }
  if (const std::string runtime = FromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty()) {
    return runtime + "/pulse/native";
  }
  return {};
}

std::string ProgramOf(long pid) {
  // If the process has ended by now, nothing is read and the name stays empty.
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The process that called listen() on the socket at PATH, or 0.
long PeerOf(const std::string& path) {
#if defined(SO_PEERCRED)
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return 0;
  }
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  // Not blocking: a server whose backlog is full is not waited for.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return 0;
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  const bool known =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0;
  close(fd);
  return known ? peer.pid : 0;
#else
  (void)path;
  return 0;
#endif
}

// The inodes of the sockets listening at PATH, as the kernel lists them:
// "Num RefCount Protocol Flags Type St Inode Path", the path as bound.
std::vector<std::string> ListeningSockets(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  const std::string resolved = real != nullptr ? real : path;
  std::free(real);
  std::vector<std::string> inodes;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, count, protocol, flags, type, state, inode, bound;
    fields >> slot >> count >> protocol >> flags >> type >> state >> inode >> std::ws;
    std::getline(fields, bound);
    if ((std::strtoul(flags.c_str(), nullptr, 16) & kListening) != 0 &&
        (bound == path || bound == resolved)) {
      inodes.push_back("socket:[" + inode + "]");
    }
  }
  return inodes;
}

// Whether process PID has one of the sockets open. Another user's
// descriptors cannot be read: that process is not seen.
bool Holds(const std::string& pid, const std::vector<std::string>& sockets) {
  const std::string folder = "/proc/" + pid + "/fd";
  DIR* descriptors = opendir(folder.c_str());
  if (descriptors == nullptr) {
    return false;
  }
  bool holds = false;
  while (const dirent* entry = readdir(descriptors)) {
    char target[64];
    const std::string link = folder + "/" + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof target) {
      const std::string_view text(target, static_cast<std::size_t>(length));
      holds = std::find(sockets.begin(), sockets.end(), text) != sockets.end();
      if (holds) {
        break;
      }
    }
  }
  closedir(descriptors);
  return holds;
}

// A sound server among the processes that hold the listening socket at
// PATH, or empty.
std::string ServerHolding(const std::string& path) {
  const std::vector<std::string> sockets = ListeningSockets(path);
  DIR* processes = sockets.empty() ? nullptr : opendir("/proc");
  if (processes == nullptr) {
    return {};
  }
  std::string server;
  while (const dirent* entry = readdir(processes)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    if (const std::string name = ProgramOf(std::atol(pid.c_str()));
        IsSoundServerProgram(name) && Holds(pid, sockets)) {
      server = name;
      break;
    }
  }
  closedir(processes);
  return server;
}

}  // namespace

bool IsSoundServerProgram(const std::string& name) {
  for (const std::string_view server : kServerPrograms) {
    if (name.starts_with(server)) {
      return true;
    }
  }
  return false;
}

std::string PulseServerProgram() {
  const std::string path = SocketPath();
  const long peer = PeerOf(path);
  if (peer == 0) {
    return {};
  }
  const std::string program = ProgramOf(peer);
  if (IsSoundServerProgram(program)) {
    return program;
  }
  // An activator's socket (systemd's, handed to the server it starts): the
  // server holds it too. None there, and the caller cannot tell.
  const std::string server = ServerHolding(path);
  return server.empty() ? program : server;
}

}  // namespace velqua
