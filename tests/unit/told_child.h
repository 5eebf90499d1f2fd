// A child process a test drives over two pipes: it does its part, says how
// that went (one byte on `ready`), and holds on until the test tells it to
// end (a byte on `done`, or the test's end of `done` closed). A process the
// part forks says its own byte and holds on the same way.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace velqua {

struct ToldChildOptions {
  // A process group of its own, set from both sides of the fork, whichever
  // runs first.
  bool ownGroup = false;
  // Killed at the end rather than told: for a child the test may leave
  // stopped, which would never read that it was told.
  bool killAtEnd = false;
};

// What runs in the child: its part, which calls `sayAndHold` with its byte
// while what it made stands; that returns once the child is told to end.
using ChildPart = std::function<void(const std::function<bool(char)>& sayAndHold)>;

class ToldChild {
 public:
  explicit ToldChild(const ChildPart& part, ToldChildOptions options = {}) : options_(options) {
    int ready[2];
    int done[2];
    if (pipe(ready) != 0) {
      return;
    }
    if (pipe(done) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (options.ownGroup) {
        setpgid(0, 0);
      }
      close(ready[0]);
      close(done[1]);
      bool told = false;
      part([&](char said) {
        char got = 0;
        told = write(ready[1], &said, 1) == 1 && read(done[0], &got, 1) >= 0;
        return told;
      });
      _exit(told ? 0 : 1);
    }
    if (pid_ > 0 && options.ownGroup) {
      setpgid(pid_, pid_);
    }
    close(ready[1]);
    close(done[0]);
    ready_ = ready[0];
    done_ = done[1];
  }
  ~ToldChild() {
    close(ready_);
    if (pid_ > 0 && !reaped_ && options_.killAtEnd) {
      kill(pid_, SIGKILL);
    }
    Release();
  }
  ToldChild(const ToldChild&) = delete;
  ToldChild& operator=(const ToldChild&) = delete;

  pid_t Pid() const { return pid_; }

  // The next byte a child said, or none when no child is left to say one.
  std::optional<char> Said() {
    char byte = 0;
    if (pid_ <= 0 || read(ready_, &byte, 1) != 1) {
      return std::nullopt;
    }
    return byte;
  }

  bool Tell() {
    const char byte = 1;
    return done_ >= 0 && write(done_, &byte, 1) == 1;
  }

  // Lets go of `done` (every child reads its end) and waits for the child.
  void Release() {
    if (done_ >= 0) {
      close(done_);
      done_ = -1;
    }
    if (pid_ > 0 && !reaped_) {
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
    }
  }

  // The child's status once it has ended, waiting at most `limit` for it
  // (a child stopped for good never ends).
  std::optional<int> EndedWithin(std::chrono::milliseconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (pid_ > 0 && !reaped_ && std::chrono::steady_clock::now() < giveUp) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

 private:
  ToldChildOptions options_;
  pid_t pid_ = -1;
  int ready_ = -1;
  int done_ = -1;
  bool reaped_ = false;
};

}  // namespace velqua
