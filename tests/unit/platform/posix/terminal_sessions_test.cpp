// Whose a terminal is, and what the program takes of one that is another
// session's: a pseudo-terminal of the test's own, made the controlling
// terminal of a child in a session of its own.
#include "platform/posix/terminal_sessions.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal_ownership.h"

namespace velqua {
namespace {

// A child that makes the terminal the controlling one of a session of its
// own, says so, and ends when told.
class SessionLeader {
 public:
  explicit SessionLeader(int terminal) {
    int ready[2];
    int done[2];
    if (pipe(ready) != 0 || pipe(done) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(done[1]);
      const char byte = setsid() >= 0 && ioctl(terminal, TIOCSCTTY, 0) == 0 ? 1 : 0;
      char got = 0;
      const bool told = write(ready[1], &byte, 1) == 1 && read(done[0], &got, 1) >= 0;
      _exit(told ? 0 : 1);
    }
    close(ready[1]);
    close(done[0]);
    char byte = 0;
    controls_ = pid_ > 0 && read(ready[0], &byte, 1) == 1 && byte == 1;
    close(ready[0]);
    done_ = done[1];
  }
  ~SessionLeader() { End(); }
  SessionLeader(const SessionLeader&) = delete;
  SessionLeader& operator=(const SessionLeader&) = delete;

  bool Controls() const { return controls_; }
  // Told to end, and waited for: its session lets the terminal go.
  void End() {
    if (done_ >= 0) {
      close(done_);
      done_ = -1;
    }
    if (pid_ > 0) {
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool controls_ = false;
};

bool IsRaw(int fd) {
  termios now{};
  return tcgetattr(fd, &now) == 0 && (now.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

TEST(TerminalSessions, AnotherSessionsTerminalIsToldFromNobodysAndLeftAlone) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(AnotherSessionControls(slave)) << "a pseudo-terminal nobody controls";
  {
    SessionLeader leader(slave);
    ASSERT_TRUE(leader.Controls());
    EXPECT_TRUE(AnotherSessionControls(slave));
    {
      const TerminalOwnership ownership(slave, false);
      EXPECT_FALSE(IsRaw(slave)) << "raw mode taken of another session's terminal";
    }
    EXPECT_FALSE(IsRaw(slave));
    leader.End();
  }
  EXPECT_FALSE(AnotherSessionControls(slave)) << "its session has ended";
  {
    const TerminalOwnership ownership(slave, false);
    EXPECT_TRUE(IsRaw(slave)) << "a terminal nobody controls is the program's";
  }
  EXPECT_FALSE(IsRaw(slave)) << "given back";
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(AnotherSessionControls(pipeFds[0])) << "a pipe is no terminal";
  for (const int fd : {master, slave, pipeFds[0], pipeFds[1]}) {
    close(fd);
  }
}

}  // namespace
}  // namespace velqua
