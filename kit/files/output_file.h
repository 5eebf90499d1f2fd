// Where a kit command's output goes, written so that nothing standing under
// the name is destroyed:
// - "-" is standard output;
// - a path that names something other than a regular file (a character
//   device such as /dev/null, a FIFO, a /dev/fd/N name) is written through,
//   never replaced; a block device and a folder are refused;
// - a symbolic link is followed: its final target is written, the links stay;
// - a regular file (or a new one) is written to a temporary file made
//   exclusively under an unpredictable name in the same folder, then renamed
//   over it on Commit, keeping the old file's permission bits. A failure, a
//   destruction without Commit, or SIGINT / SIGTERM / SIGHUP / SIGQUIT
//   during the writing, removes the temporary and leaves the old file as it
//   was.
// Binary output is refused on a terminal unless the request allows it.
//
// Every failure throws KitFailure "NAME: cannot write: reason" (NAME as the
// user gave it, "standard output" for "-").
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "console/byte_string.h"
#include "kit/files/ending_signals.h"

namespace velqua {

struct OutputRequest {
  bool binary = true;
  bool allowTerminal = false;  // --force: binary data to a terminal all the same
  int standardOutput = 1;      // the descriptor "-" writes to
};

class OutputFile {
 public:
  // Opens the target, or makes the temporary beside it.
  explicit OutputFile(const std::string& name, const OutputRequest& request = {});
  // Without Commit: the temporary is removed, the target left as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // All of the bytes, or a failure. A signal that ends the program, arriving
  // while a temporary is written, removes the temporary and then takes its
  // course.
  void Write(ByteView bytes);
  // Makes the output final: the temporary renamed over the target, or the
  // descriptor written through closed.
  void Commit();

  // "standard output" or the name as given.
  const std::string& name() const { return name_; }

 private:
  void OpenThrough(const std::string& path, const OutputRequest& request);
  void StartReplacing(const std::string& path, const struct stat* existing);
  [[noreturn]] void Fail(int error);
  [[noreturn]] void Fail(const std::string& reason);
  void Discard() noexcept;

  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  bool committed_ = false;
  std::string target_;     // the file renamed over, when replacing
  std::string temporary_;  // beside it
  // While a temporary is written, so that it goes before the program does.
  std::optional<EndingSignalsHeld> held_;
};

// The whole output in one go: open, write, commit.
void WriteOutputFile(const std::string& name, ByteView bytes, const OutputRequest& request = {});

}  // namespace velqua
