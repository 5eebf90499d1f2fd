/*
 * Asks the kernel who is at the other end of a local socket: the environment gives the path, a
 * connection gives the peer's process id, and /proc gives that process's name. A step that fails
 * yields an empty string rather than an error. Without SO_PEERCRED the result is always empty.
 */
#include "platform/sdl/sound_server_program.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace velqua {

namespace {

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

}  // namespace

std::string PulseServerProgram() {
#if defined(SO_PEERCRED)
  const std::string path = SocketPath();
  sockaddr_un address{};
  // A path that exactly fills sun_path is refused too, so the zeroed address keeps its terminating
  // NUL.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return {};
  }
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  // Not blocking: a server whose backlog is full is not waited for.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return {};
  }
  ucred peer{};
  socklen_t length = sizeof peer;
  const bool known =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.pid > 0;
  close(fd);
  return known ? ProgramOf(peer.pid) : std::string{};
#else
  return {};
#endif
}

}  // namespace velqua
