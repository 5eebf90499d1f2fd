// Where a kit command's output goes, written so that nothing standing under
// the name is destroyed:
// - "-" is standard output;
// - a path that names something other than a regular file (a character
//   device such as /dev/null, a FIFO, a /dev/fd/N name) is written through,
//   never replaced; a block device and a folder are refused;
// - a symbolic link is followed: its final target is written, the links
//   stay; a link in a sticky, world-writable folder only as the kernel's
//   protection of such folders follows it (see link_walk.h);
// - a regular file (or a new one) is written to a temporary file in the
//   same folder that has no name (or, where the file system makes none, one
//   made exclusively under an unpredictable name, with every signal that
//   ends the kit held), then given a name and renamed over the target on
//   Commit, keeping the old file's permission bits and, where the system
//   lets us, its owner and group;
// - a regular file that a replacement would change is written in place, as
//   cp writes over an existing file: one with other hard links, one whose
//   owner or group the new file could not take, one in a folder we may not
//   write. The output is gathered in a temporary with no name first and
//   copied over the file on Commit, so that only a failure of that copy
//   (a full disk) can leave the file changed.
// A failure, a destruction without Commit, or a signal that ends the kit,
// leaves the old file as it was and no temporary.
// From the name's walk (link_walk.h) on, all of it happens in the folder the
// walk held open, and what is opened is checked against what was judged:
// an entry replaced meanwhile (a link planted where there was none, a file
// swapped for another) is refused, never written through.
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
#include "kit/files/held_descriptor.h"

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
  void OpenThrough(const OutputRequest& request, int own, bool judged);
  void StartReplacing(const struct stat* existing);
  bool StaysInPlace(const struct stat& existing) const;
  bool TakesOwner(const struct stat& existing);
  void StartInPlace();
  void Replace();
  void RequireJudged(int fd);
  void CopyInPlace();
  void CloseOutput();
  [[noreturn]] void Fail(int error);
  [[noreturn]] void Fail(const std::string& reason);
  void Discard() noexcept;

  std::string name_;
  int fd_ = -1;  // what Write writes to
  bool ownsFd_ = false;
  bool committed_ = false;
  HeldDescriptor folder_;              // where the output goes, held since its name was judged
  std::string leaf_;                   // the output's name in it
  std::optional<struct stat> judged_;  // what stood there when judged
  bool replacing_ = false;             // a temporary is renamed to leaf_ on Commit
  std::string temporary_;              // the temporary's name in folder_, while it has one
  int inPlaceFd_ = -1;                 // in place: the target itself, written on Commit
  // While a named temporary is written, and while the output is made
  // final, so that nothing is left half done.
  std::optional<EndingSignalsHeld> held_;
};

// The whole output in one go: open, write, commit.
void WriteOutputFile(const std::string& name, ByteView bytes, const OutputRequest& request = {});

}  // namespace velqua
