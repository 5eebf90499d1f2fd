// The real binary on a pseudo-terminal of 80 x 25, as a terminal would run
// it: every read of its output stamped with the monotonic clock, the
// terminal's replies (the cursor position report) written back, and its
// resource use taken when it ends.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velqua::bench {

std::int64_t NowNanoseconds();

struct Chunk {
  std::int64_t nanoseconds = 0;  // since the process was started
  std::string bytes;
};

struct Ending {
  int status = 0;  // as waitpid reports it
  std::int64_t wallNanoseconds = 0;
  double cpuSeconds = 0;  // user + system
  long maxResidentKilobytes = 0;
};

class PtySession {
 public:
  // Starts argv[0] with the arguments in the folder, with the extra
  // environment entries (NAME=value) on top of this process's.
  PtySession(const std::vector<std::string>& argv, const std::string& folder,
             const std::vector<std::string>& environment);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // The next output, waiting at most the time; nothing on time-out or once
  // the program has closed the terminal.
  std::optional<Chunk> Read(int timeoutMilliseconds);
  bool Closed() const { return closed_; }
  // When the program was started, on the monotonic clock.
  std::int64_t startNanoseconds() const { return start_; }
  void Write(const std::string& bytes);
  void Signal(int signalNumber);
  // Waits for the program to end (killing it after the time-out).
  Ending Finish(int timeoutMilliseconds);
  // The ending if the program has ended, without waiting. The caller keeps
  // reading its output meanwhile, so that it can finish.
  std::optional<Ending> Ended();

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::int64_t start_ = 0;
  bool closed_ = false;
};

}  // namespace velqua::bench
