#include "platform/posix/terminal_ownership.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/posix/signal_catalogue.h"

namespace velqua {

namespace {

// Given back on every way out: colours reset, cursor shown. The cells stay
// as they are. Synchronized output is ended only when a frame was cut off
// inside it: an end without a start is an error to some terminals (kitty
// logs it).
constexpr char kGiveBackBytes[] = "\x1b[0m\x1b[?25h";
constexpr char kEndSynchronized[] = "\x1b[?2026l";

// Signals that end the process (kEndingSignals): give the terminal back,
// then die by the same signal so that the parent sees why. Faults
// (kFaultSignals): give the terminal back, then let the handler found at
// start (the default, or a sanitizer's) deal with them.
// A stop of the job, asked from the keyboard's driver or from outside
// (TSTP), or for reading (TTIN) or writing (TTOU) while in the background:
// the terminal goes back to the shell before the job stops.
constexpr std::array kJobSignals = {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH, SIGPIPE};

constexpr std::size_t kHandledSignals =
    kEndingSignals.size() + kFaultSignals.size() + kJobSignals.size();

// A terminal found with neither line editing nor echo, its reads set to
// return at once, is held by another full-screen program that polls it
// (another show on the same terminal): its own end will give back what it
// found. Giving back its mode would leave the shell deaf, so such a
// terminal is given back cooked: what `stty sane` sets for line editing,
// echo, signals, flow control and line ends, keeping the characters, the
// speeds, the character size and the break and bell settings as found. A
// raw mode set by hand (stty raw reads one byte at a time, VMIN 1) is taken
// as meant and given back as found.
termios StateToGiveBack(const termios& found) {
  const bool polledRaw =
      !(found.c_lflag & (ICANON | ECHO)) && found.c_cc[VMIN] == 0 && found.c_cc[VTIME] == 0;
  if (!polledRaw) {
    return found;
  }
  termios cooked = found;
  cooked.c_iflag |= ICRNL | IXON;
  cooked.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | INLCR | IGNCR | ISTRIP | PARMRK);
  cooked.c_oflag |= OPOST | ONLCR;
  cooked.c_lflag |= ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  cooked.c_lflag &= ~static_cast<tcflag_t>(ECHONL | NOFLSH | TOSTOP);
  cooked.c_cflag |= CREAD;
  cooked.c_cc[VMIN] = 1;
  cooked.c_cc[VTIME] = 0;
  return cooked;
}

}  // namespace

struct TerminalOwnership::Shared {
  int fd = -1;
  termios found{};
  termios raw{};
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile std::sig_atomic_t givenBack = 1;
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t continued = 0;
  volatile std::sig_atomic_t frameOpen = 0;
  struct Previous {
    int signal = 0;
    struct sigaction action {};
  };
  std::array<Previous, kHandledSignals> previous{};
  std::size_t previousCount = 0;
  std::terminate_handler previousTerminate = nullptr;
};

namespace {

// The one piece of process-wide state: signal dispositions and the
// terminate handler belong to the process, not to an object, so their
// handlers can only find the terminal's settings through a process-wide
// pointer. It is set while a TerminalOwnership exists and read only by the
// handlers below. A lock-free atomic pointer is safe to read in a handler.
std::atomic<TerminalOwnership::Shared*> gOwner{nullptr};
static_assert(std::atomic<TerminalOwnership::Shared*>::is_always_lock_free);

// Async-signal-safe: only write(), tcsetattr() and flags.
void GiveBack(TerminalOwnership::Shared& shared) {
  if (shared.givenBack) {
    return;
  }
  shared.givenBack = 1;
  ssize_t ignored = 0;
  if (shared.frameOpen) {
    ignored = write(shared.fd, kEndSynchronized, sizeof kEndSynchronized - 1);
  }
  ignored = write(shared.fd, kGiveBackBytes, sizeof kGiveBackBytes - 1);
  (void)ignored;
  tcsetattr(shared.fd, TCSANOW, &shared.found);
}

void TakeBack(TerminalOwnership::Shared& shared) {
  tcsetattr(shared.fd, TCSANOW, &shared.raw);
  shared.givenBack = 0;
}

// Without job control on this terminal (it is not the controlling one)
// every process counts as in the foreground.
bool InForeground(const TerminalOwnership::Shared& shared) {
  const pid_t foreground = tcgetpgrp(shared.fd);
  return foreground < 0 || foreground == getpgrp();
}

// Continued, after any stop, ours (TSTP) or one nobody can catch (STOP):
// whoever had the terminal meanwhile set its own modes. In the foreground
// the terminal is ours again; put in the background (bg), the job stops
// again until it is brought back, as a full-screen program must, rather
// than draw over the shell's prompt.
void Resume(TerminalOwnership::Shared& shared) {
  while (!InForeground(shared)) {
    raise(SIGSTOP);
  }
  TakeBack(shared);
  shared.continued = 1;
}

void Wake(const TerminalOwnership::Shared& shared) {
  const char byte = 1;
  ssize_t ignored = write(shared.wakeWrite, &byte, 1);  // full pipe: already awake
  (void)ignored;
}

void OnEndingSignal(int signal) {
  if (auto* shared = gOwner.load()) {
    GiveBack(*shared);
  }
  // SA_RESETHAND made the disposition the default again; the signal is
  // blocked until this handler returns, and then ends the process.
  raise(signal);
}

void OnFaultSignal(int signal) {
  if (auto* shared = gOwner.load()) {
    GiveBack(*shared);
    for (std::size_t i = 0; i < shared->previousCount; ++i) {
      if (shared->previous[i].signal == signal) {
        sigaction(signal, &shared->previous[i].action, nullptr);
      }
    }
  }
  // Pending until the handler returns; a real fault would also recur.
  raise(signal);
}

void OnJobSignal(int signal) {
  const int savedErrno = errno;
  auto* shared = gOwner.load();
  if (shared != nullptr) {
    if (signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU) {
      // In the background the terminal is the shell's already: its modes
      // are not ours to set.
      if (InForeground(*shared)) {
        GiveBack(*shared);
      }
      raise(SIGSTOP);
      Resume(*shared);
    } else if (signal == SIGCONT) {
      Resume(*shared);
    } else if (signal == SIGWINCH) {
      shared->resized = 1;
    }
    if (signal != SIGPIPE) {
      Wake(*shared);
    }
  }
  errno = savedErrno;
}

[[noreturn]] void OnTerminate() {
  auto* shared = gOwner.load();
  if (shared != nullptr) {
    GiveBack(*shared);
    if (shared->previousTerminate != nullptr) {
      shared->previousTerminate();
    }
  }
  std::abort();
}

void Install(TerminalOwnership::Shared& shared, int signal, void (*handler)(int), unsigned flags,
             bool onlyOverDefault) {
  struct sigaction previous {};
  if (sigaction(signal, nullptr, &previous) != 0) {
    return;
  }
  const bool isDefault = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_DFL;
  const bool isIgnored = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
  // A signal ignored by whoever started us (nohup, a background job) stays
  // ignored; one that another part of the process handles stays theirs.
  if (isIgnored || (onlyOverDefault && !isDefault)) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = static_cast<int>(flags);
  sigfillset(&action.sa_mask);
  if (sigaction(signal, &action, nullptr) == 0) {
    shared.previous[shared.previousCount++] = {signal, previous};
  }
}

void InstallHandlers(TerminalOwnership::Shared& shared) {
  for (const int signal : kEndingSignals) {
    Install(shared, signal, OnEndingSignal, SA_RESETHAND, true);
  }
  for (const int signal : kFaultSignals) {
    Install(shared, signal, OnFaultSignal, SA_RESETHAND, false);
  }
  for (const int signal : kJobSignals) {
    Install(shared, signal, OnJobSignal, SA_RESTART, signal != SIGCONT);
  }
  shared.previousTerminate = std::set_terminate(OnTerminate);
}

void RemoveHandlers(TerminalOwnership::Shared& shared) {
  for (std::size_t i = 0; i < shared.previousCount; ++i) {
    sigaction(shared.previous[i].signal, &shared.previous[i].action, nullptr);
  }
  shared.previousCount = 0;
  std::set_terminate(shared.previousTerminate);
}

}  // namespace

TerminalOwnership::TerminalOwnership(int terminalFd, bool keepInterruptKeys)
    : shared_(std::make_unique<Shared>()) {
  shared_->fd = terminalFd;
  termios found{};
  if (tcgetattr(terminalFd, &found) != 0) {
    return;
  }
  shared_->found = StateToGiveBack(found);
  shared_->raw = shared_->found;
  cfmakeraw(&shared_->raw);
  shared_->raw.c_cc[VMIN] = 0;
  shared_->raw.c_cc[VTIME] = 0;
  if (keepInterruptKeys) {
    shared_->raw.c_lflag |= shared_->found.c_lflag & ISIG;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    shared_->wakeRead = pipeFds[0];
    shared_->wakeWrite = pipeFds[1];
  }
  Shared* expected = nullptr;
  if (!gOwner.compare_exchange_strong(expected, shared_.get())) {
    return;  // another owner holds the terminal already
  }
  InstallHandlers(*shared_);
  TakeBack(*shared_);
}

TerminalOwnership::~TerminalOwnership() {
  Shared& self = *shared_;
  if (gOwner.load() == &self) {
    RemoveHandlers(self);
    gOwner.store(nullptr);
  }
  GiveBack(self);
  if (self.wakeRead >= 0) {
    close(self.wakeRead);
    close(self.wakeWrite);
  }
}

int TerminalOwnership::WakeDescriptor() const { return shared_->wakeRead; }

void TerminalOwnership::DrainWake() {
  char buffer[64];
  while (shared_->wakeRead >= 0 && read(shared_->wakeRead, buffer, sizeof buffer) > 0) {
  }
}

void TerminalOwnership::SetFrameOpen(bool open) { shared_->frameOpen = open ? 1 : 0; }

bool TerminalOwnership::TakeResized() {
  const bool resized = shared_->resized != 0;
  shared_->resized = 0;
  return resized;
}

namespace {

// The settings raw mode is about; a driver may report other bits (the
// line's speed, say) otherwise than they were set.
bool SameRawModes(const termios& a, const termios& b) {
  constexpr tcflag_t kInput = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON;
  constexpr tcflag_t kLocal = ICANON | ECHO | ECHONL | ISIG | IEXTEN;
  constexpr tcflag_t kControl = CSIZE | PARENB;
  return (a.c_iflag & kInput) == (b.c_iflag & kInput) &&
         (a.c_oflag & OPOST) == (b.c_oflag & OPOST) &&
         (a.c_lflag & kLocal) == (b.c_lflag & kLocal) &&
         (a.c_cflag & kControl) == (b.c_cflag & kControl) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace

bool TerminalOwnership::TakeContinued() {
  const bool continued = shared_->continued != 0;
  shared_->continued = 0;
  return continued;
}

bool TerminalOwnership::KeepRawMode() {
  Shared& self = *shared_;
  termios now{};
  if (self.givenBack || gOwner.load() != &self || tcgetattr(self.fd, &now) != 0 ||
      SameRawModes(now, self.raw)) {
    return false;
  }
  tcsetattr(self.fd, TCSANOW, &self.raw);
  return true;
}

}  // namespace velqua
