// The terminal machine parts on a pseudo-terminal: the test holds the
// terminal's side (the master) and plays the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_streams.h"
#include "platform/posix/terminal_capabilities.h"
#include "platform/posix/terminal_ownership.h"
#include "tests/unit/told_child.h"

namespace velqua {
namespace {

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    int slave = -1;
    winsize size{30, 100, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave, &found_), 0);
    device_ = std::make_unique<TerminalDevice>(slave);
  }
  void TearDown() override {
    device_.reset();
    close(master_);
  }
  // What the program's side would have: raw, reads that never wait.
  void MakeRaw() {
    termios raw = found_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(device_->Descriptor(), TCSANOW, &raw), 0);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The line discipline hands the bytes over asynchronously.
    pollfd ready{device_->Descriptor(), POLLIN, 0};
    poll(&ready, 1, 1000);
  }
  // What the program wrote to the terminal so far.
  std::string Shown() {
    std::string bytes;
    char buffer[4096];
    pollfd ready{master_, POLLIN, 0};
    while (poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) {
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) {
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }
  termios Settings() {
    termios now{};
    tcgetattr(device_->Descriptor(), &now);
    return now;
  }
  // Takes the terminal, then leaves by the way out given: in the child of a
  // death test.
  void OwnedUntil(void (*wayOut)(TerminalOwnership&)) {
    TerminalOwnership ownership(device_->Descriptor(), false);
    wayOut(ownership);
  }
  static bool Same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag;
  }

  int master_ = -1;
  termios found_{};
  std::unique_ptr<TerminalDevice> device_;
};

std::int64_t InMilliseconds(int milliseconds) {
  return MonotonicNowNanoseconds() + std::int64_t{milliseconds} * 1'000'000;
}

// A key typed a moment ago: the keyboard's watch notices it a moment
// later (its thread has to be scheduled), and the next look takes it.
std::optional<PcKey> TakeArrived(PosixKeyboard& keyboard) {
  const std::int64_t giveUp = InMilliseconds(10'000);
  std::optional<PcKey> key;
  while (!(key = keyboard.TakeKey()) && MonotonicNowNanoseconds() < giveUp) {
  }
  return key;
}

// No controlling terminal: no keys, at the same pace, and a wait for a
// key has nothing to wait for.
TEST(NoTerminal, NoKeysAndEnterAtOnce) {
  PosixKeyboard keyboard(nullptr, -1, {});
  for (int look = 0; look < 2 * kLooksPerBurst; ++look) {
    ASSERT_FALSE(keyboard.TakeKey());
  }
  EXPECT_EQ(keyboard.WaitKey(), (PcKey{13, 28}));
}

TEST_F(PseudoTerminal, KeysComeInOrderAndNeverWait) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  EXPECT_FALSE(keyboard.TakeKey());
  Type("a\x1b[A\x03");
  EXPECT_EQ(TakeArrived(keyboard), (PcKey{'a', 30}));
  EXPECT_EQ(keyboard.TakeKey(), (PcKey{0, 72}));
  EXPECT_EQ(keyboard.TakeKey(), (PcKey{3, 46}));
  EXPECT_FALSE(keyboard.TakeKey());
}

TEST_F(PseudoTerminal, LoneEscapeComesOnALaterLook) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  Type("\x1b");
  EXPECT_FALSE(keyboard.TakeKey());
  EXPECT_EQ(keyboard.WaitKey(), (PcKey{27, 1}));
}

TEST_F(PseudoTerminal, CursorReportIsTakenAndKeysAroundItKept) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  Type("x\x1b[1;2Ry");
  EXPECT_EQ(keyboard.AwaitCursorReport(InMilliseconds(500)), (CellPosition{1, 2}));
  EXPECT_EQ(keyboard.TakeKey(), (PcKey{'x', 45}));
  EXPECT_EQ(keyboard.TakeKey(), (PcKey{'y', 21}));
  EXPECT_FALSE(keyboard.TakeKey());
}

TEST_F(PseudoTerminal, NoReplyByTheDeadlineAndALateOneIsDropped) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  EXPECT_EQ(keyboard.AwaitCursorReport(InMilliseconds(20)), std::nullopt);
  Type("\x1b[1;2Rz");
  EXPECT_EQ(keyboard.TakeKey(), (PcKey{'z', 44}));  // not Shift+F3
}

TEST_F(PseudoTerminal, WaitServesASignalThenTakesTheKey) {
  MakeRaw();
  int wake[2];
  ASSERT_EQ(pipe2(wake, O_NONBLOCK | O_CLOEXEC), 0);
  PosixKeyboard keyboard(device_.get(), wake[0], {});
  int attended = 0;
  keyboard.SetAttention([&attended] { attended++; });
  std::thread terminal([&] {
    ASSERT_EQ(write(wake[1], "w", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(write(master_, "k", 1), 1);
  });
  EXPECT_EQ(keyboard.WaitKey(), (PcKey{'k', 37}));
  terminal.join();
  EXPECT_GE(attended, 2);  // the look, and the wake
  close(wake[0]);
  close(wake[1]);
}

TEST_F(PseudoTerminal, WaitEndsWhenTheTerminalHangsUp) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  close(master_);
  master_ = -1;
  EXPECT_EQ(keyboard.WaitKey(), (PcKey{13, 28}));
}

TEST_F(PseudoTerminal, DisplayAsksForTheCursorAndGoesBackThere) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  PosixDisplay display(device_.get(), nullptr, keyboard, {});
  std::thread terminal([&] {
    char query[8] = {};
    pollfd ready{master_, POLLIN, 0};
    ASSERT_GT(poll(&ready, 1, 2000), 0);
    ASSERT_EQ(read(master_, query, sizeof query), 4);
    EXPECT_EQ(std::string(query, 4), "\x1b[6n");
    ASSERT_EQ(write(master_, "\x1b[7;90R", 7), 7);
  });
  const auto start = display.CursorAtStart();
  terminal.join();
  EXPECT_EQ(start, (CellPosition{7, 80}));  // a wider window's column stands in the last one
  CellGrid cells;
  cells[0] = Cell{'A', 0x07};
  display.Present(cells, std::nullopt);
  const std::string frame = Shown();
  EXPECT_NE(frame.find("A"), std::string::npos);
  EXPECT_NE(frame.find("\x1b[7;90H"), std::string::npos) << "cursor back where it was";
}

// The direct colour question goes in the position query's own write; the
// answer, which the terminal sends before the position, settles the colours
// of the first frame. A terminal that answers only the position keeps the
// colours the environment chose.
TEST_F(PseudoTerminal, DisplayAsksForDirectColourWithThePosition) {
  MakeRaw();
  struct Case {
    const char* name;
    bool ask;
    std::string answer;
    bool direct;
  };
  const Case cases[] = {
      {"xterm's answer", true, "\x1bP>|XTerm(379)\x1b\\\x1bP1$r0;38:2::170:85:0m\x1b\\\x1b[3;4R",
       true},
      {"the position only", true, "\x1b[3;4R", false},
      {"read back as the nearest of 256", true, "\x1bP1$r0;38:5:130m\x1b\\\x1b[3;4R", false},
      {"not asked", false, "\x1b[3;4R", false},
  };
  for (const Case& c : cases) {
    PosixKeyboard keyboard(device_.get(), -1, {});
    PosixDisplay display(device_.get(), nullptr, keyboard, {}, c.ask);
    std::string query;
    std::thread terminal([&] {
      char bytes[256] = {};
      pollfd ready{master_, POLLIN, 0};
      ASSERT_GT(poll(&ready, 1, 2000), 0);
      const ssize_t count = read(master_, bytes, sizeof bytes);
      query.assign(bytes, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
      ASSERT_EQ(write(master_, c.answer.data(), c.answer.size()),
                static_cast<ssize_t>(c.answer.size()));
    });
    const auto start = display.CursorAtStart();
    terminal.join();
    EXPECT_EQ(query, (c.ask ? std::string(kDirectColourQuery) : std::string()) + "\x1b[6n")
        << c.name << ": one write, the position asked last";
    EXPECT_EQ(start, (CellPosition{3, 4})) << c.name;
    CellGrid cells;
    cells[0] = Cell{'A', 0x06};  // brown
    display.Present(cells, std::nullopt);
    const std::string frame = Shown();
    EXPECT_EQ(frame.find("38;2;170;85;0") != std::string::npos, c.direct)
        << c.name << ": " << frame;
    EXPECT_EQ(frame.find(";33m") != std::string::npos, !c.direct) << c.name << ": " << frame;
  }
}

TEST_F(PseudoTerminal, DisplayWithoutAnswerHasNoStart) {
  MakeRaw();
  PosixKeyboard keyboard(device_.get(), -1, {});
  PosixDisplay display(device_.get(), nullptr, keyboard, {});
  EXPECT_EQ(display.CursorAtStart(), std::nullopt);
}

TEST_F(PseudoTerminal, OwnershipGoesRawAndGivesBackAsFound) {
  {
    TerminalOwnership ownership(device_->Descriptor(), false);
    const termios raw = Settings();
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & IXON);
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_FALSE(fcntl(device_->Descriptor(), F_GETFL) & O_NONBLOCK);
  }
  EXPECT_TRUE(Same(Settings(), found_));
  EXPECT_EQ(Shown(), "\x1b[0m\x1b[?25h");
}

// Another show holding the terminal leaves it in its polling raw mode; that
// is no state to give a shell. A raw mode set by hand is given back as is.
TEST_F(PseudoTerminal, OwnershipNeverGivesBackAnotherProgramsRawMode) {
  struct Case {
    const char* name;
    bool polling;  // VMIN 0: another show's; VMIN 1: stty raw
    bool cookedAfter;
  };
  const Case cases[] = {{"another show's raw mode", true, true},
                        {"a raw mode set by hand", false, false}};
  for (const Case& c : cases) {
    termios held = found_;
    cfmakeraw(&held);
    held.c_cc[VMIN] = c.polling ? 0 : 1;
    held.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(device_->Descriptor(), TCSANOW, &held), 0);
    { TerminalOwnership ownership(device_->Descriptor(), false); }
    const termios after = Settings();
    if (c.cookedAfter) {
      EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), ICANON | ECHO | ISIG | IEXTEN)
          << c.name;
      EXPECT_EQ(after.c_iflag & (ICRNL | IXON), ICRNL | IXON) << c.name;
      EXPECT_EQ(after.c_oflag & (OPOST | ONLCR), OPOST | ONLCR) << c.name;
      EXPECT_EQ(after.c_cc[VMIN], 1) << c.name;
      EXPECT_EQ(after.c_cc[VINTR], found_.c_cc[VINTR]) << c.name;
    } else {
      EXPECT_TRUE(Same(after, held)) << c.name;
    }
  }
}

// What the keeper asked for until both a new size and a redraw were, or
// ten seconds went by: a continue asks for both, a look at the modes only
// for a redraw.
JobControl::Attention AwaitContinued(JobControl& jobs) {
  JobControl::Attention seen;
  const std::int64_t giveUp = InMilliseconds(10'000);
  while (!(seen.resized && seen.redraw) && MonotonicNowNanoseconds() < giveUp) {
    pollfd wake{jobs.WakeDescriptor(), POLLIN, 0};
    poll(&wake, 1, 100);
    jobs.DrainWake();
    const JobControl::Attention now = jobs.TakeAttention();
    seen.resized |= now.resized;
    seen.redraw |= now.redraw;
  }
  return seen;
}

// After any stop, a held one or SIGSTOP, the shell may have set its own
// modes; the continued program is raw again and redraws at its size.
TEST_F(PseudoTerminal, OwnershipIsRawAgainOnEveryContinue) {
  TerminalOwnership ownership(device_->Descriptor(), false);
  const termios raw = Settings();
  EXPECT_FALSE(ownership.Jobs().TakeAttention().redraw);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(tcsetattr(device_->Descriptor(), TCSANOW, &found_), 0);  // the shell's
    raise(SIGCONT);
    const JobControl::Attention asked = AwaitContinued(ownership.Jobs());
    EXPECT_TRUE(asked.resized && asked.redraw) << "pass " << pass;
    EXPECT_TRUE(Same(Settings(), raw)) << "pass " << pass;
  }
}

// A child that owns the terminal, says so, and ends with status 0 once
// told (or once the test lets go). It is in a group of its own, whose
// parent (the test) is in another group of the same session: the kernel
// throws stop signals away for an orphaned group, which the test's own may
// be (a session started by setsid, a container's), and the child must
// really stop.
class OwningChild {
 public:
  explicit OwningChild(int terminalFd)
      : child_(
            [terminalFd](const auto& sayAndHold) {
              TerminalOwnership ownership(terminalFd, false);
              sayAndHold(char{1});
            },
            {.ownGroup = true, .killAtEnd = true}) {}

  pid_t Pid() const { return child_.Pid(); }
  bool AwaitReady() { return child_.Said().has_value(); }
  // Whether the child, told to end, ended with status 0 within ten seconds
  // (a child stopped for good never does).
  bool EndsWhenTold() {
    if (!child_.Tell()) {
      return false;
    }
    const std::optional<int> status = child_.EndedWithin(std::chrono::seconds(10));
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

 private:
  ToldChild child_;
};

// Every stop, from outside or from the terminal's driver, gives the
// terminal back before the job stops, and the continue takes raw mode
// again. The child is stopped for real: the test plays its shell.
TEST_F(PseudoTerminal, EachStopGivesBackAndTheContinueTakesRawAgain) {
  for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    OwningChild child(device_->Descriptor());
    ASSERT_TRUE(child.AwaitReady()) << strsignal(stop);
    const termios raw = Settings();
    ASSERT_FALSE(Same(raw, found_));
    kill(child.Pid(), stop);
    int status = 0;
    ASSERT_EQ(waitpid(child.Pid(), &status, WUNTRACED), child.Pid()) << strsignal(stop);
    ASSERT_TRUE(WIFSTOPPED(status)) << strsignal(stop);
    EXPECT_TRUE(Same(Settings(), found_)) << strsignal(stop) << ": given back before the stop";
    kill(child.Pid(), SIGCONT);
    const std::int64_t giveUp = InMilliseconds(10'000);
    while (!Same(Settings(), raw) && MonotonicNowNanoseconds() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Same(Settings(), raw)) << strsignal(stop) << ": raw again";
    EXPECT_TRUE(child.EndsWhenTold()) << strsignal(stop);
  }
}

// Stops and continues from outside in quick succession (signal storms, a
// quick `fg`): whatever stop was on its way when a continue came, the
// continue wins, and the last signal being a continue the job runs.
TEST_F(PseudoTerminal, NoContinueIsLostToAStopOnItsWay) {
  OwningChild child(device_->Descriptor());
  ASSERT_TRUE(child.AwaitReady());
  for (int storm = 0; storm < 500; ++storm) {
    for (const int signal : {SIGTSTP, SIGCONT, SIGTTOU, SIGCONT, SIGTTIN, SIGCONT}) {
      kill(child.Pid(), signal);
    }
  }
  EXPECT_TRUE(child.EndsWhenTold()) << "the job stopped for good: a continue was lost";
}

// A stop ignored by whoever started the program stays ignored, and is not
// held (a held one would be let through, ignored, with the terminal given
// back for nothing); the others are held while the terminal is owned, and
// no longer after.
TEST_F(PseudoTerminal, AStopIgnoredAtStartStaysIgnored) {
  struct sigaction ignore {};
  struct sigaction found {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGTSTP, &ignore, &found), 0);
  sigset_t held;
  {
    TerminalOwnership ownership(device_->Descriptor(), false);
    const termios raw = Settings();
    pthread_sigmask(SIG_SETMASK, nullptr, &held);
    kill(getpid(), SIGTSTP);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGTSTP), 0) << "thrown away as ignored";
    EXPECT_TRUE(Same(Settings(), raw));
  }
  sigaction(SIGTSTP, &found, nullptr);
  EXPECT_EQ(sigismember(&held, SIGTSTP), 0);
  EXPECT_EQ(sigismember(&held, SIGTTOU), 1);
  EXPECT_EQ(sigismember(&held, SIGTTIN), 1);
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGTTOU), 0) << "released at the end";
}

// Without a controlling terminal the streams' terminal is opened by name:
// a descriptor is on it when it is the same device.
TEST_F(PseudoTerminal, StreamIsOnTheTerminalWhenItIsTheSameDevice) {
  const int sameByName = open(ttyname(device_->Descriptor()), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int otherMaster = -1;
  int otherSlave = -1;
  ASSERT_EQ(openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  struct Case {
    const char* name;
    int fd;
    bool same;
  };
  const Case cases[] = {{"opened again by its name", sameByName, true},
                        {"another terminal", otherSlave, false},
                        {"a pipe", pipeFds[0], false}};
  for (const Case& c : cases) {
    EXPECT_EQ(device_->IsThisTerminal(c.fd), c.same) << c.name;
  }
  for (const int fd : {sameByName, otherMaster, otherSlave, pipeFds[0], pipeFds[1]}) {
    close(fd);
  }
}

// Someone turned canonical mode back on under the program (`stty sane`
// from another shell, no signal): the look never waits for a line.
TEST_F(PseudoTerminal, ReadsNeverWaitForALine) {
  PosixKeyboard keyboard(device_.get(), -1, {});
  ASSERT_EQ(write(master_, "ab", 2), 2);
  for (int look = 0; look < 2 * kLooksPerBurst; ++look) {
    ASSERT_FALSE(keyboard.TakeKey());
  }
  Type("\n");
  EXPECT_EQ(TakeArrived(keyboard), (PcKey{'a', 30}));
  EXPECT_EQ(TakeArrived(keyboard), (PcKey{'b', 48}));
}

// ... and raw mode comes back without a single look (the show may be busy
// with a figure's dance for a second at a time), with a redraw asked for
// and the wait woken, so that a key comes without Enter.
TEST_F(PseudoTerminal, ModesChangedUnderTheProgramAreTakenBack) {
  TerminalOwnership ownership(device_->Descriptor(), false);
  const termios raw = Settings();
  JobControl& jobs = ownership.Jobs();
  EXPECT_FALSE(jobs.TakeAttention().redraw);
  ASSERT_EQ(tcsetattr(device_->Descriptor(), TCSANOW, &found_), 0);
  const std::int64_t giveUp = InMilliseconds(10'000);
  while (!Same(Settings(), raw) && MonotonicNowNanoseconds() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(Same(Settings(), raw));
  pollfd wake{jobs.WakeDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 10'000), 1);
  EXPECT_TRUE(jobs.TakeAttention().redraw);
  PosixKeyboard keyboard(device_.get(), jobs.WakeDescriptor(), {});
  ASSERT_EQ(write(master_, "q", 1), 1);
  EXPECT_EQ(TakeArrived(keyboard), (PcKey{'q', 16}));
}

TEST_F(PseudoTerminal, OwnershipKeepsInterruptKeysWhenAsked) {
  TerminalOwnership ownership(device_->Descriptor(), true);
  EXPECT_TRUE(Settings().c_lflag & ISIG);
  EXPECT_FALSE(Settings().c_lflag & ICANON);
}

TEST_F(PseudoTerminal, ResizeSignalIsReportedAndWakes) {
  TerminalOwnership ownership(device_->Descriptor(), false);
  JobControl& jobs = ownership.Jobs();
  EXPECT_FALSE(jobs.TakeAttention().resized);
  raise(SIGWINCH);
  EXPECT_TRUE(jobs.TakeAttention().resized);
  EXPECT_FALSE(jobs.TakeAttention().resized);
  pollfd wake{jobs.WakeDescriptor(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 0), 1);
  jobs.DrainWake();
  EXPECT_EQ(poll(&wake, 1, 0), 0);
}

TEST_F(PseudoTerminal, SignalFromOutsideGivesBackThenKills) {
  EXPECT_EXIT(OwnedUntil([](TerminalOwnership&) {
                raise(SIGTERM);
                std::_Exit(0);
              }),
              ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(Same(Settings(), found_));
  EXPECT_EQ(Shown(), "\x1b[0m\x1b[?25h");
}

TEST_F(PseudoTerminal, WayOutInsideAFrameEndsSynchronizedOutput) {
  EXPECT_EXIT(OwnedUntil([](TerminalOwnership& ownership) {
                ownership.SetFrameOpen(true);
                raise(SIGTERM);
                std::_Exit(0);
              }),
              ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(Shown(), "\x1b[?2026l\x1b[0m\x1b[?25h");
}

TEST_F(PseudoTerminal, FaultGivesBackThenDies) {
  EXPECT_DEATH(OwnedUntil([](TerminalOwnership&) { std::abort(); }), "");
  EXPECT_TRUE(Same(Settings(), found_));
  EXPECT_EQ(Shown(), "\x1b[0m\x1b[?25h");
}

TEST_F(PseudoTerminal, TerminateGivesBack) {
  EXPECT_DEATH(OwnedUntil([](TerminalOwnership&) { std::terminate(); }), "");
  EXPECT_TRUE(Same(Settings(), found_));
}

}  // namespace
}  // namespace velqua

namespace velqua {
namespace {

// Standard error written while the program holds the terminal raw: on the
// terminal each line begins at the left edge, after the display has handed
// the terminal over; redirected, the text is as given.
TEST_F(PseudoTerminal, StandardErrorLinesBeginAtTheLeftEdge) {
  MakeRaw();
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const int savedError = dup(2);
  ASSERT_GE(savedError, 0);
  struct Case {
    const char* name;
    int fd;
    std::string expected;
    int handOvers;
  };
  const Case cases[] = {
      {"on the terminal", device_->Descriptor(), "no picture\r\nvelqua PICTURE\r\n", 1},
      {"redirected", pipeFds[1], "no picture\nvelqua PICTURE\n", 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dup2(c.fd, 2), 2);
    PosixStreams streams(device_.get());
    int handOvers = 0;
    streams.SetBeforeConsoleOutput([&handOvers] { ++handOvers; });
    streams.WriteError("no picture\nvelqua PICTURE\n");
    dup2(savedError, 2);
    std::string written;
    if (c.fd == pipeFds[1]) {
      char buffer[256];
      const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
      written.assign(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    } else {
      written = Shown();
    }
    EXPECT_EQ(written, c.expected) << c.name;
    EXPECT_EQ(handOvers, c.handOvers) << c.name;
  }
  close(savedError);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
}  // namespace velqua
