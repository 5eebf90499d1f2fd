// The native side of the web edition's comparison: the simulated show of
// web/simulated_show.h, built here with the host's compiler.
//
//   velqua_web_simulation PICTURE HH:MM:SS.hh KEY_MS   (KEY_MS < 0: no key)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "web/simulated_show.h"

namespace {

// "HH:MM:SS.hh".
bool ReadTime(const char* text, velqua::TimeOfDay& time) {
  char end = 0;
  return std::sscanf(text, "%2d:%2d:%2d.%2d%c", &time.hours, &time.minutes, &time.seconds,
                     &time.hundredths, &end) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: velqua_web_simulation PICTURE HH:MM:SS.hh KEY_MS\n";
    return 2;
  }
  velqua::TimeOfDay time;
  if (!ReadTime(argv[2], time)) {
    std::cerr << "velqua_web_simulation: " << argv[2] << ": not HH:MM:SS.hh\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "velqua_web_simulation: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double keyMilliseconds = std::strtod(argv[3], nullptr);
  std::optional<std::int64_t> key;
  if (keyMilliseconds >= 0) {
    key = static_cast<std::int64_t>(keyMilliseconds * 1e6);
  }
  std::cout << velqua::SimulatedShowText(picture, time, key);
  return 0;
}
