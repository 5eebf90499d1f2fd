#include "app/run_show.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/picture_files.h"
#include "console/console.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/posix_machine.h"
#include "platform/sdl/sdl_tone_output.h"
#include "show/show.h"

namespace velqua {

namespace {

std::string CurrentFolder() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return error ? std::string("the current directory") : folder.string();
}

std::optional<std::string> BundledPicture() {
  std::error_code error;
  if (std::filesystem::is_regular_file(VELQUA_BUNDLED_PICTURE, error)) {
    return VELQUA_BUNDLED_PICTURE;
  }
  return std::nullopt;
}

// The machine takes the terminal over and gives it back on every way out.
int RunOnMachine(PictureFiles& files) {
  PosixMachine machine;
  SdlToneOutput tone;
  const Platform real = machine.MakePlatform(tone);
  Platform platform{real.display, real.keyboard,    real.streams, real.clock,
                    files,        real.environment, real.tone};
  Console console(platform);
  Show show(console);
  return console.lifetime.StartProgram([&show] { show.ShowLogo(); });
}

}  // namespace

int RunShowOnThisMachine(const std::optional<std::string>& picture) {
  PosixFileSystem realFiles;
  PictureFiles files(realFiles, picture);
  const int status = RunOnMachine(files);
  if (files.PictureMissing()) {
    std::cerr << MissingPictureText(files, CurrentFolder(), BundledPicture()) << std::flush;
  }
  return status;
}

}  // namespace velqua
