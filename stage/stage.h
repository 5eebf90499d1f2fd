// The one place a show is put together: the console and the show over the
// parts of a machine, built once from a few options. The terminal edition,
// the web edition, the kit's recordings and previews and the benchmarks
// play through here; none of them builds the console itself or reaches
// into its lifetime.
#pragma once

#include <functional>

#include "console/console.h"
#include "platform/platform.h"
#include "show/show.h"

namespace velqua {

// Parts put in place of the machine's own; nothing keeps the machine's.
struct StageParts {
  Display* display = nullptr;  // one that also records what is shown
  Keyboard* keyboard = nullptr;
  StandardStreams* streams = nullptr;
  FileSystem* files = nullptr;  // the picture looked for in more places
  Environment* environment = nullptr;
  ToneOutput* tone = nullptr;  // a tap that writes the entries down
};

struct StageOptions {
  StageParts parts{};
  ConsoleOptions console{};
};

// The options of a run that nobody watches as it happens: a run-time
// error's report is kept and the program ends at once, with no key prompt.
inline StageOptions Unattended(StageParts parts = {}) {
  StageOptions options;
  options.parts = parts;
  options.console.keyPrompt = false;
  return options;
}

class Stage {
 public:
  // The machine's parts must outlive the stage.
  explicit Stage(const Platform& machine, StageOptions options = {});
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Plays the show to its end; the exit status of the end it took.
  int PlayShow();
  // Another main procedure on the same console and frame: a picture drawn
  // as the show's loader draws it, a string of music played.
  int Run(const std::function<void(Console&)>& mainProcedure);
  // A program runs once on its console: a second PlayShow or Run throws
  // std::logic_error.

  // The run-time error the program ended with, or 0.
  int errorCode() const { return console_.lifetime.pendingError().value_or(0); }
  // The note queue, whose counts a tap reads to tell a note from a gap.
  const NoteQueue& queue() const { return console_.queue; }
  // The player, whose last refusal a recording of music reports.
  const MusicPlayer& player() const { return console_.player; }

 private:
  void BeginOnce();

  Platform platform_;
  Console console_;
  Show show_;
  bool begun_ = false;
};

}  // namespace velqua
