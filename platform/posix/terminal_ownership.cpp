#include "platform/posix/terminal_ownership.h"

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "platform/posix/signal_catalogue.h"
#include "platform/posix/terminal_sessions.h"

namespace velqua {

namespace {

// Signals that end the process (kEndingSignals): give the terminal back,
// then die by the same signal so that the parent sees why. Faults
// (kFaultSignals): give the terminal back, then let the handler found at
// start (the default, or a sanitizer's) deal with them.
// Job control's (job_control.h says what each does).
// The stop signals are not handled: job control holds them blocked.
constexpr std::array kJobSignals = {SIGCONT, SIGWINCH, SIGPIPE};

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
  TerminalHold hold;
  JobControl jobs{hold};
  struct Previous {
    int signal = 0;
    struct sigaction action {};
  };
  std::array<Previous, kHandledSignals> previous{};
  std::size_t previousCount = 0;
  std::terminate_handler previousTerminate = nullptr;
};

namespace {

// Process-wide state (job control has the other piece): signal
// dispositions and the terminate handler belong to the process, not to an
// object, so their handlers can only find the terminal's settings through
// a process-wide pointer. It is set while a TerminalOwnership exists and read only by the
// handlers below. A lock-free atomic pointer is safe to read in a handler.
std::atomic<TerminalOwnership::Shared*> gOwner{nullptr};
static_assert(std::atomic<TerminalOwnership::Shared*>::is_always_lock_free);

void OnEndingSignal(int signal) {
  if (auto* shared = gOwner.load()) {
    GiveBackForGood(shared->hold);
  }
  // SA_RESETHAND made the disposition the default again; the signal is
  // blocked until this handler returns, and then ends the process.
  raise(signal);
}

void OnFaultSignal(int signal) {
  if (auto* shared = gOwner.load()) {
    GiveBackForGood(shared->hold);
    for (std::size_t i = 0; i < shared->previousCount; ++i) {
      if (shared->previous[i].signal == signal) {
        sigaction(signal, &shared->previous[i].action, nullptr);
      }
    }
  }
  // Pending until the handler returns; a real fault would also recur.
  raise(signal);
}

[[noreturn]] void OnTerminate() {
  auto* shared = gOwner.load();
  if (shared != nullptr) {
    GiveBackForGood(shared->hold);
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
    Install(shared, signal, JobControl::OnSignal, SA_RESTART, signal != SIGCONT);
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
  TerminalHold& hold = shared_->hold;
  hold.fd = terminalFd;
  termios found{};
  if (tcgetattr(terminalFd, &found) != 0) {
    return;
  }
  // Not the controlling terminal: nobody's is taken as the program's own;
  // another session's is left alone, its modes neither taken nor given
  // back under the shell that owns it (TerminalDevice passes such a
  // terminal over; this holds for any other caller).
  if (tcgetpgrp(terminalFd) < 0) {
    if (AnotherSessionControls(terminalFd)) {
      return;
    }
    hold.sessionless = true;
  }
  hold.found = StateToGiveBack(found);
  hold.raw = hold.found;
  cfmakeraw(&hold.raw);
  hold.raw.c_cc[VMIN] = 0;
  hold.raw.c_cc[VTIME] = 0;
  if (keepInterruptKeys) {
    hold.raw.c_lflag |= hold.found.c_lflag & ISIG;
  }
  Shared* expected = nullptr;
  if (!gOwner.compare_exchange_strong(expected, shared_.get())) {
    return;  // another owner holds the terminal already
  }
  // Job control holds the stops from before the first handler on; raw mode
  // is taken only in the foreground, and a job started in the background
  // stops until it is brought there.
  shared_->jobs.Begin();
  InstallHandlers(*shared_);
  shared_->jobs.Start();
}

TerminalOwnership::~TerminalOwnership() {
  Shared& self = *shared_;
  if (gOwner.load() == &self) {
    self.jobs.End();
    RemoveHandlers(self);
    gOwner.store(nullptr);
  }
  GiveBackForGood(self.hold);
  self.jobs.Release();  // a stop still held is taken now, the terminal given back
}

JobControl& TerminalOwnership::Jobs() {
  return shared_->jobs;
}

int TerminalOwnership::Failure() const {
  return shared_->jobs.Failure();
}

void TerminalOwnership::SetFrameOpen(bool open) {
  shared_->hold.frameOpen.store(open ? 1 : 0);
}

}  // namespace velqua
