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
#include "tests/unit/told_child.h"

namespace velqua {
namespace {

// A child that makes the terminal the controlling one of a session of its
// own, says so, and ends when told.
class SessionLeader {
 public:
  explicit SessionLeader(int terminal)
      : child_([terminal](const auto& sayAndHold) {
          sayAndHold(setsid() >= 0 && ioctl(terminal, TIOCSCTTY, 0) == 0 ? char{1} : char{0});
        }),
        controls_(child_.Said() == char{1}) {}

  bool Controls() const { return controls_; }
  // Told to end, and waited for: its session lets the terminal go.
  void End() { child_.Release(); }

 private:
  ToldChild child_;
  bool controls_;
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
