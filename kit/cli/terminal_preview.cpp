#include "kit/cli/terminal_preview.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix/posix_machine.h"
#include "platform/simulated/simulated_machine.h"
#include "stage/simulated_scene.h"
#include "stage/stage.h"

namespace velqua {

namespace {

bool WindowHasRowUnderPicture() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > kScreenRows;
}

}  // namespace

std::optional<int> ShowOnTerminal(ByteView file) {
  // The terminal's display, keys and clock; the rest from a simulated
  // machine: the file's bytes as the kit read them, no sound, no
  // environment, and the run-time report kept off the terminal (the kit
  // tells the failure).
  SimulatedMachine props;
  SetScene(props, {.picture = file});
  int errorCode = 0;
  {
    PosixMachine machine;  // takes the terminal; gives it back when it goes
    if (!machine.HasTerminal()) {
      return std::nullopt;
    }
    Stage stage(machine.MakePlatform(props.tone), Unattended({.streams = &props.streams,
                                                              .files = &props.files,
                                                              .environment = &props.environment}));
    stage.Run([](Console& console) {
      console.image.LoadScreenImage(kPictureFileName);
      console.screen.SetColor(15, 0);
      console.screen.SetCursor(25, 80, 0);  // given back there at the end
    });
    errorCode = stage.errorCode();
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
