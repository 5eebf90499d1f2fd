/*
 * Runs a program on a new 80 x 25 pseudo-terminal and follows it to its end. The constructor
 * forks, and the child turns into the program while the parent keeps the master side. Read stamps
 * output with the time since just before the fork. Finish alternates Ended, which reaps the child
 * without blocking, with short reads. child_ stays positive until the child is reaped, and the
 * ending is handed out only once.
 */
#include "bench/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace velqua::bench {

std::int64_t NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

namespace {

[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::string& folder,
                            const std::vector<std::string>& environment) {
  char* program = realpath(argv[0].c_str(), nullptr);  // as named from here, not from the folder
  if (program == nullptr || chdir(folder.c_str()) != 0) {
    std::perror(argv[0].c_str());
    // _Exit skips the exit handlers and stdio buffers that the fork copied from the parent.
    std::_Exit(127);
  }
  for (const auto& entry : environment) {
    const auto equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  std::vector<char*> args;
  for (const auto& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  execv(program, args.data());
  std::perror("execv");
  std::_Exit(127);
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& folder,
                       const std::vector<std::string>& environment) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  start_ = NowNanoseconds();
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) {
    throw std::runtime_error("forkpty failed");
  }
  if (child_ == 0) {
    ExecChild(argv, folder, environment);
  }
}

PtySession::~PtySession() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) {
    close(master_);
  }
}

std::optional<Chunk> PtySession::Read(int timeoutMilliseconds) {
  if (closed_) {
    return std::nullopt;
  }
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, timeoutMilliseconds) <= 0) {
    return std::nullopt;
  }
  char buffer[65536];
  const ssize_t count = read(master_, buffer, sizeof buffer);
  const std::int64_t at = NowNanoseconds() - start_;
  if (count <= 0) {
    // On Linux the master's read fails with EIO once nobody holds the slave side open, so an error
    // other than EINTR counts as the end, like a count of 0.
    closed_ = count == 0 || errno != EINTR;
    return std::nullopt;
  }
  return Chunk{at, std::string(buffer, static_cast<std::size_t>(count))};
}

void PtySession::Write(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) < 0) {
    std::perror("write to the terminal");
  }
}

void PtySession::Signal(int signalNumber) {
  kill(child_, signalNumber);
}

Ending PtySession::Finish(int timeoutMilliseconds) {
  const std::int64_t deadline = NowNanoseconds() + std::int64_t{timeoutMilliseconds} * 1'000'000;
  while (true) {
    if (auto ending = Ended()) {
      return *ending;
    }
    if (NowNanoseconds() > deadline) {
      // The loop goes on after the kill until Ended reaps the child, so a program that overran
      // still yields its times, with SIGKILL in the status.
      kill(child_, SIGKILL);
    }
    Read(5);  // keeps the terminal drained so that the program can finish
  }
}

std::optional<Ending> PtySession::Ended() {
  Ending ending;
  rusage usage{};
  // WNOHANG makes wait4 return 0 while the child still runs, which gives no ending yet.
  if (child_ <= 0 || wait4(child_, &ending.status, WNOHANG, &usage) != child_) {
    return std::nullopt;
  }
  ending.wallNanoseconds = NowNanoseconds() - start_;
  // The system may reuse a reaped pid, so the destructor must no longer signal it.
  child_ = -1;
  ending.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  ending.maxResidentKilobytes = usage.ru_maxrss;
  return ending;
}

}  // namespace velqua::bench
