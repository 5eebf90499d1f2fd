#include "platform/posix/terminal_sessions.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace velqua {

namespace {

struct ControllingTerminal {
  pid_t session = 0;
  unsigned long device = 0;  // as the kernel writes it: 0 for none
};

// The session and the controlling terminal of one process, from the
// fields after its name in /proc/PID/stat (the name itself may hold
// spaces and parentheses: the fields start after the last ')').
bool ReadStat(const char* pid, ControllingTerminal& found) {
  const std::string path = std::string("/proc/") + pid + "/stat";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  char text[1024];
  const ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) {
    return false;
  }
  text[length] = '\0';
  const char* fields = std::strrchr(text, ')');
  if (fields == nullptr) {
    return false;
  }
  // state ppid pgrp session tty_nr
  char state = 0;
  long parent = 0;
  long group = 0;
  long session = 0;
  long device = 0;
  if (std::sscanf(fields + 1, " %c %ld %ld %ld %ld", &state, &parent, &group, &session, &device) !=
      5) {
    return false;
  }
  found.session = static_cast<pid_t>(session);
  found.device = static_cast<unsigned long>(device);
  return true;
}

// The kernel's encoding of a device number in /proc/PID/stat.
bool IsDevice(unsigned long encoded, dev_t device) {
  const unsigned long majorPart = (encoded >> 8) & 0xfff;
  const unsigned long minorPart = (encoded & 0xff) | ((encoded >> 12) & 0xfff00);
  return encoded != 0 && majorPart == major(device) && minorPart == minor(device);
}

}  // namespace

bool AnotherSessionControls(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
    return false;
  }
  const pid_t ours = getsid(0);
  const pid_t session = tcgetsid(fd);
  if (session >= 0) {
    return session != ours;
  }
  DIR* processes = opendir("/proc");
  if (processes == nullptr) {
    return false;
  }
  bool found = false;
  while (const dirent* entry = readdir(processes)) {
    ControllingTerminal process;
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' && ReadStat(entry->d_name, process) &&
        process.session != ours && IsDevice(process.device, status.st_rdev)) {
      found = true;
      break;
    }
  }
  closedir(processes);
  return found;
}

}  // namespace velqua
