#include "app/run_show.h"

#include "console/console.h"
#include "platform/posix/posix_machine.h"
#include "platform/sdl/sdl_tone_output.h"
#include "show/show.h"

namespace velqua {

int RunShowOnThisMachine() {
  // The machine takes the terminal over and gives it back on every way out.
  PosixMachine machine;
  SdlToneOutput tone;
  Platform platform = machine.MakePlatform(tone);
  Console console(platform);
  Show show(console);
  return console.lifetime.StartProgram([&show] { show.ShowLogo(); });
}

}  // namespace velqua
