// Where the installed show's picture is: under the same prefix as the
// program that runs, found from the program's own path, so that a copy
// installed or staged under any prefix names its own picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velqua {

// The picture's place for a program at `program`: `fromProgram` (such as
// "../share/velqua/VELQUA.SCR") taken from the program's folder.
std::filesystem::path PictureBesideProgram(const std::filesystem::path& program,
                                           std::string_view fromProgram);

// The running program's installed picture, when that file is there.
std::optional<std::string> InstalledPicture();

}  // namespace velqua
