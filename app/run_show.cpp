#include "app/run_show.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "app/picture_files.h"
#include "platform/posix/installed_picture.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_machine.h"
#include "platform/sdl/sdl_tone_output.h"
#include "stage/stage.h"

namespace velqua {

namespace {

// A show that nobody can see or stop by a key: refused at once rather than
// played to an empty room.
constexpr int kNoTerminalExit = 1;
constexpr const char* kNoTerminalMessage =
    "velqua: no terminal to show on: /dev/tty cannot be opened and neither standard input "
    "nor standard output is a terminal\n";
// A program started by setsid from a shell still has its streams on that
// shell's terminal: taking it would take the shell's keys and modes.
constexpr const char* kAnotherSessionsMessage =
    "velqua: no terminal to show on: standard input and output are on a terminal that another "
    "session controls (its shell's); run velqua from that terminal's own shell\n";

// Nor is a show played that could not see a key: it would run to the
// tune's end whatever was pressed.
std::string KeysUnwatchedMessage(int error) {
  return std::string("velqua: cannot watch the terminal's keys: ") + std::strerror(error) + "\n";
}

std::string CurrentFolder() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return error ? std::string("the current directory") : folder.string();
}

// The show on a machine whose keys are watched; the status it ends with.
int PlayShow(PosixMachine& machine, const std::optional<std::string>& picture,
             bool& soundLeftBehind) {
  SdlToneOutput tone;
  const Platform real = machine.MakePlatform(tone);
  PictureFiles files(real.files, picture);
  StageOptions options;
  options.parts.files = &files;
  // The hint comes straight after the report, so that it is there to
  // read while the key prompt waits.
  options.console.afterReport = [&files, &real] {
    if (files.PictureMissing()) {
      real.streams.WriteError(MissingPictureText(files, CurrentFolder(), InstalledPicture()));
    } else if (files.PictureThereButRefused() != 0) {
      real.streams.WriteError(RefusedPictureText(files));
    }
  };
  Stage stage(real, std::move(options));
  const int status = stage.PlayShow();
  soundLeftBehind = tone.LeftWorkBehind();
  return status;
}

}  // namespace

// The machine takes the terminal over and gives it back on every way out.
// The picture is opened through the machine's own files, which know where
// a key can come from while a slow picture is read.
int RunShowOnThisMachine(const std::optional<std::string>& picture) {
  int status = kNoTerminalExit;
  bool soundLeftBehind = false;
  int keyWatchFailure = 0;
  {
    PosixMachine machine;
    if (!machine.HasTerminal()) {
      std::cerr << (machine.TerminalIsAnotherSessions() ? kAnotherSessionsMessage
                                                        : kNoTerminalMessage);
      return kNoTerminalExit;
    }
    keyWatchFailure = machine.KeyWatchFailure();
    if (keyWatchFailure == 0) {
      status = PlayShow(machine, picture, soundLeftBehind);
    }
  }
  if (keyWatchFailure != 0) {
    std::cerr << KeysUnwatchedMessage(keyWatchFailure);  // with the terminal given back
    return kNoTerminalExit;
  }
  if (soundLeftBehind) {
    // A sound server that does not answer holds a thread inside its
    // library, which the libraries' exit code could wait for or trip over:
    // the terminal is given back and everything written, so end here.
    std::cout.flush();
    std::_Exit(status);
  }
  return status;
}

}  // namespace velqua
