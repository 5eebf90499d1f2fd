// velqua: the logo show on this terminal. Reads no arguments.
#include "console/console.h"
#include "platform/posix/posix_machine.h"
#include "platform/sdl/sdl_tone_output.h"
#include "show/show.h"

int main() {
  // The machine takes the terminal over and gives it back on every way out.
  velqua::PosixMachine machine;
  velqua::SdlToneOutput tone;
  velqua::Platform platform = machine.MakePlatform(tone);
  velqua::Console console(platform);
  velqua::Show show(console);
  return console.lifetime.StartProgram([&show] { show.ShowLogo(); });
}
