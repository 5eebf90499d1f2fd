// The bundled picture's screen image file, and the time of day the tests
// start its show at.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "platform/clock.h"

namespace velqua::testing {

inline std::string BundledPicture() {
  std::ifstream file(std::string(VELQUA_SOURCE_DIR) + "/assets/VELQUA.SCR", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline constexpr TimeOfDay kEvening{21, 30, 0, 0};

}  // namespace velqua::testing
