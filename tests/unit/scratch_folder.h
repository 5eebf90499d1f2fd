// A folder of a test's own under the temporary folder, for the files it
// makes: nothing outside it is written, and removing it removes them all.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velqua {

// A new, empty folder whose name begins with the stem; an empty path when
// none could be made.
inline std::filesystem::path MakeScratchFolder(std::string_view stem) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return {};
  }
  return pattern;
}

}  // namespace velqua
