#include "platform/posix/job_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>

#include "platform/posix/signal_free_thread.h"

namespace velqua {

namespace {

// Often enough that keys typed after `stty sane` are seldom echoed, rarely
// enough to cost nothing: two system calls a look.
constexpr std::chrono::milliseconds kKeepPeriod{50};

// Signal dispositions belong to the process, so the handler can only find
// the job through a process-wide pointer, set between Begin and End. A
// lock-free atomic pointer is safe to read in a handler.
std::atomic<JobControl*> gJobs{nullptr};
static_assert(std::atomic<JobControl*>::is_always_lock_free);

// The handler runs with every signal blocked, so a CONT sent while it
// works waits. Any stop signal sent to the process throws a waiting CONT
// away; so the job stops only when none waits, and otherwise that CONT's
// handler takes over once this one returns. The look and the stop are two
// system calls with nothing between them (raise() would add two more):
// a CONT sent in the instant between them is the one still lost, as no
// call stops a process only if no CONT waits. True when the job stopped
// (and has been continued since).
bool StopUnlessContinued(pid_t self) {
  sigset_t waiting;
  if (sigpending(&waiting) == 0 && sigismember(&waiting, SIGCONT) == 1) {
    return false;
  }
  kill(self, SIGSTOP);
  return true;
}

}  // namespace

JobControl::JobControl(TerminalHold& hold) : hold_(hold) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    failure_ = errno;
    return;
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
}

JobControl::~JobControl() {
  End();
  if (wakeRead_ >= 0) {
    close(wakeRead_);
    close(wakeWrite_);
  }
}

bool JobControl::Begin() {
  self_ = getpid();
  gJobs.store(this);
  try {
    keeper_ = StartSignalFreeThread([this] { Keep(); });
  } catch (const std::system_error& error) {
    failure_ = error.code().value();
  }
  return failure_ == 0;
}

void JobControl::End() {
  if (keeper_.joinable()) {
    {
      const std::lock_guard lock(keeperMutex_);
      stopping_ = true;
    }
    keeperStop_.notify_all();
    keeper_.join();
  }
  JobControl* self = this;
  gJobs.compare_exchange_strong(self, nullptr);
}

void JobControl::Keep() {
  std::unique_lock lock(keeperMutex_);
  while (!keeperStop_.wait_for(lock, kKeepPeriod, [this] { return stopping_; })) {
    if (RetakeChangedModes(hold_)) {
      redraw_.store(1);
      Wake();
    }
  }
}

void JobControl::OnSignal(int signal) {
  const int savedErrno = errno;
  if (JobControl* jobs = gJobs.load()) {
    switch (signal) {
      case SIGTSTP:
      case SIGTTIN:
      case SIGTTOU:
        jobs->Stop();
        break;
      case SIGCONT:
        jobs->Resume();
        break;
      case SIGWINCH:
        jobs->resized_.store(1);
        break;
      default:
        break;
    }
    if (signal != SIGPIPE) {
      jobs->Wake();
    }
  }
  errno = savedErrno;
}

void JobControl::Stop() {
  if (InForeground(hold_)) {
    GiveBack(hold_);
  }
  if (StopUnlessContinued(self_)) {
    Resume();
  }
}

// Whoever had the terminal while the job was stopped set its own modes.
void JobControl::Resume() {
  while (!InForeground(hold_)) {
    if (!StopUnlessContinued(self_)) {
      return;  // the CONT that waits looks again
    }
  }
  TakeBack(hold_);
  resized_.store(1);
  redraw_.store(1);
}

void JobControl::Wake() {
  const char byte = 1;
  ssize_t ignored = write(wakeWrite_, &byte, 1);  // full pipe: already awake
  (void)ignored;
}

void JobControl::DrainWake() {
  char buffer[64];
  while (wakeRead_ >= 0 && read(wakeRead_, buffer, sizeof buffer) > 0) {
  }
}

JobControl::Attention JobControl::TakeAttention() {
  return {resized_.exchange(0) != 0, redraw_.exchange(0) != 0};
}

}  // namespace velqua
