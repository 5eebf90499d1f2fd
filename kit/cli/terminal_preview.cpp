#include "kit/cli/terminal_preview.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/console.h"
#include "platform/audio/offline_tone_output.h"
#include "platform/posix/posix_machine.h"
#include "platform/simulated/virtual_machine.h"

namespace velqua {

namespace {

constexpr ByteView kPictureName = "PICTURE.SCR";

bool WindowHasRowUnderPicture() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > kScreenRows;
}

}  // namespace

std::optional<int> ShowOnTerminal(ByteView file) {
  // The file's bytes as the kit read them, no sound, no environment, and
  // the run-time report kept off the terminal: the kit tells the failure.
  VirtualFiles files;
  files.entries[std::string(kPictureName)].bytes = ByteString(file);
  VirtualEnvironment environment;
  VirtualStreams streams;
  streams.inputIsConsole = false;
  OfflineToneOutput tone;
  int errorCode = 0;
  {
    PosixMachine machine;  // takes the terminal; gives it back when it goes
    if (!machine.HasTerminal()) {
      return std::nullopt;
    }
    const Platform terminal = machine.MakePlatform(tone);
    Platform platform{
        terminal.display, terminal.keyboard, streams, terminal.clock, files, environment, tone};
    Console console(platform);
    console.lifetime.StartProgram([&console] {
      console.image.LoadScreenImage(kPictureName);
      console.screen.SetColor(15, 0);
      console.screen.SetCursor(25, 80, 0);  // given back there at the end
    });
    errorCode = console.lifetime.pendingError.value_or(0);
  }
  // The prompt on the line below the picture: a taller window has the
  // cursor there already.
  if (isatty(STDOUT_FILENO) && !WindowHasRowUnderPicture()) {
    static constexpr char kLineEnd[] = "\r\n";
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, kLineEnd, 2);
  }
  return errorCode;
}

}  // namespace velqua
