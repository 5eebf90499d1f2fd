#include "app/run_show.h"

#include <iostream>

#include "console/console.h"
#include "platform/posix/posix_machine.h"
#include "platform/sdl/sdl_tone_output.h"
#include "show/show.h"

namespace velqua {

namespace {

// A show that nobody can see or stop by a key: refused at once rather than
// played to an empty room.
constexpr int kNoTerminalExit = 1;
constexpr const char* kNoTerminalMessage =
    "velqua: no terminal to show on: /dev/tty cannot be opened and neither standard input "
    "nor standard output is a terminal\n";

}  // namespace

int RunShowOnThisMachine() {
  // The machine takes the terminal over and gives it back on every way out.
  PosixMachine machine;
  if (!machine.HasTerminal()) {
    std::cerr << kNoTerminalMessage;
    return kNoTerminalExit;
  }
  SdlToneOutput tone;
  Platform platform = machine.MakePlatform(tone);
  Console console(platform);
  Show show(console);
  return console.lifetime.StartProgram([&show] { show.ShowLogo(); });
}

}  // namespace velqua
