#include "platform/posix/installed_picture.h"

#include <system_error>

namespace velqua {

std::filesystem::path PictureBesideProgram(const std::filesystem::path& program,
                                           std::string_view fromProgram) {
  return (program.parent_path() / fromProgram).lexically_normal();
}

// The kernel's name for the running program is the file itself, whatever
// link or relative path it was started by.
std::optional<std::string> InstalledPicture() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::nullopt;
  }
  const auto picture = PictureBesideProgram(program, VELQUA_PICTURE_FROM_PROGRAM);
  if (!std::filesystem::is_regular_file(picture, error)) {
    return std::nullopt;
  }
  return picture.string();
}

}  // namespace velqua
