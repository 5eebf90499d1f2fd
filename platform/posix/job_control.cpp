#include "platform/posix/job_control.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "platform/posix/signal_free_thread.h"

namespace velqua {

namespace {

// Often enough that keys typed after `stty sane` are seldom echoed, rarely
// enough to cost nothing: two system calls a look.
constexpr std::chrono::milliseconds kKeepPeriod{50};

// The stops job control holds, the first one also what it sends itself to
// stop in the background (what the terminal's driver would have sent for
// the tcsetattr it is about to make there).
constexpr std::array kStopSignals = {SIGTTOU, SIGTSTP, SIGTTIN};

// Signal dispositions belong to the process, so the handler can only find
// the job through a process-wide pointer, set between Begin and End. A
// lock-free atomic pointer is safe to read in a handler.
std::atomic<JobControl*> gJobs{nullptr};
static_assert(std::atomic<JobControl*>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

// A stop signal held is one left at its default and not blocked already:
// one ignored or blocked by whoever started the program, or handled by
// another part of it, stays theirs.
bool Holdable(int signal, const sigset_t& foundMask) {
  struct sigaction found {};
  return sigaction(signal, nullptr, &found) == 0 && !(found.sa_flags & SA_SIGINFO) &&
         found.sa_handler == SIG_DFL && sigismember(&foundMask, signal) == 0;
}

bool Readable(int fd, int timeoutMs) {
  pollfd look{fd, POLLIN, 0};
  return fd >= 0 && poll(&look, 1, timeoutMs) == 1;
}

}  // namespace

// Two eventfds, one descriptor each: the fewer the program needs, the
// lower the limit of open files it still runs under.
JobControl::JobControl(TerminalHold& hold) : hold_(hold) {
  wakeRead_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  keeperWake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeRead_ < 0 || keeperWake_ < 0) {
    failure_ = errno;
  }
}

JobControl::~JobControl() {
  End();
  Release();
  for (const int fd : {wakeRead_, keeperWake_, stopsFd_}) {
    if (fd >= 0) {
      close(fd);
    }
  }
}

void JobControl::Begin() {
  self_ = getpid();
  sigemptyset(&held_);
  pthread_sigmask(SIG_SETMASK, nullptr, &foundMask_);
  for (const int signal : kStopSignals) {
    if (failure_ == 0 && Holdable(signal, foundMask_)) {
      sigaddset(&held_, signal);
      backgroundStop_ = backgroundStop_ != 0 ? backgroundStop_ : signal;
    }
  }
  if (!sigisemptyset(&held_)) {
    stopsFd_ = signalfd(-1, &held_, SFD_CLOEXEC | SFD_NONBLOCK);
    if (stopsFd_ < 0) {
      failure_ = errno;  // left unheld: a stop then takes the job as found
      sigemptyset(&held_);
      backgroundStop_ = 0;
    }
  }
  pthread_sigmask(SIG_BLOCK, &held_, nullptr);
  began_ = true;
  gJobs.store(this);
}

void JobControl::Start() {
  unsigned seen = continues_.load();
  while (!TakeTerminal()) {
    const unsigned now = continues_.load();
    if (now == seen) {
      break;  // not stopped (a job of an orphaned group): the keeper takes
              // raw mode once the job is in the foreground
    }
    seen = now;
  }
  try {
    if (failure_ == 0) {
      keeper_ = StartSignalFreeThread([this, seen] { Keep(seen); });
    }
  } catch (const std::system_error& error) {
    failure_ = error.code().value();
  }
  if (failure_ != 0) {
    Release();  // nobody would let a held stop through
  }
}

void JobControl::End() {
  if (keeper_.joinable()) {
    stopping_.store(true);
    WakeKeeper();
    keeper_.join();
  }
  JobControl* self = this;
  gJobs.compare_exchange_strong(self, nullptr);
}

void JobControl::Release() {
  if (began_) {
    began_ = false;
    pthread_sigmask(SIG_UNBLOCK, &held_, nullptr);
  }
}

// Continues first: a stop still pending after a continue came after it.
void JobControl::Keep(unsigned seen) {
  while (true) {
    std::array<pollfd, 2> looks = {pollfd{keeperWake_, POLLIN, 0}, pollfd{stopsFd_, POLLIN, 0}};
    poll(looks.data(), looks.size(), static_cast<int>(kKeepPeriod.count()));
    std::uint64_t count = 0;
    ssize_t ignored = read(keeperWake_, &count, sizeof count);
    (void)ignored;
    if (stopping_.load()) {
      return;
    }
    const unsigned continues = continues_.load();
    if (continues != seen || (wanted_.load() != 0 && InForeground(hold_))) {
      seen = continues;
      if (TakeTerminal()) {
        resized_.store(1);
        redraw_.store(1);
        Wake();
      }
    }
    if (Readable(stopsFd_, 0)) {
      StopForPending();
    } else if (RetakeChangedModes(hold_)) {
      redraw_.store(1);
      Wake();
    }
  }
}

// In the background the terminal is the shell's, and the driver would let
// a tcsetattr through: the job stops instead (a held stop sent to itself
// and let through here) and false is returned, whether it stopped or not.
// Where there is no foreground to be brought to (the terminal hung up) it
// does not stop: nothing would ever continue it.
bool JobControl::TakeTerminal() {
  if (InForeground(hold_)) {
    wanted_.store(0);
    TakeBack(hold_);
    return true;
  }
  wanted_.store(1);
  if (backgroundStop_ != 0 && InBackground(hold_)) {
    kill(self_, backgroundStop_);
    LetStopsThrough();
  }
  return false;
}

// A CONT that comes after the look throws the pending stop away: the
// terminal has been given back for nothing, and that CONT's handler has
// the keeper take it again.
void JobControl::StopForPending() {
  if (InForeground(hold_)) {
    GiveBack(hold_);
  }
  LetStopsThrough();
}

// The kernel takes a pending stop as soon as it is unblocked, before the
// call returns: the whole job stops there and goes on from there once
// continued. When none is pending (a CONT threw it away) nothing happens.
void JobControl::LetStopsThrough() {
  pthread_sigmask(SIG_UNBLOCK, &held_, nullptr);
  pthread_sigmask(SIG_BLOCK, &held_, nullptr);
}

void JobControl::OnSignal(int signal) {
  const int savedErrno = errno;
  if (JobControl* jobs = gJobs.load()) {
    switch (signal) {
      case SIGCONT:
        jobs->continues_.fetch_add(1);
        jobs->WakeKeeper();
        break;
      case SIGWINCH:
        jobs->resized_.store(1);
        jobs->Wake();
        break;
      default:
        break;
    }
  }
  errno = savedErrno;
}

namespace {

// A full counter is awake already.
void Signal(int eventFd) {
  const std::uint64_t one = 1;
  ssize_t ignored = write(eventFd, &one, sizeof one);
  (void)ignored;
}

}  // namespace

void JobControl::Wake() {
  Signal(wakeRead_);
}

void JobControl::WakeKeeper() {
  Signal(keeperWake_);
}

void JobControl::DrainWake() {
  std::uint64_t count = 0;
  ssize_t ignored = wakeRead_ >= 0 ? read(wakeRead_, &count, sizeof count) : 0;
  (void)ignored;
}

JobControl::Attention JobControl::TakeAttention() {
  return {resized_.exchange(0) != 0, redraw_.exchange(0) != 0};
}

}  // namespace velqua
