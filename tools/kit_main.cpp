// velqua-kit: authoring pictures and checking music for the velqua show.
#include <iostream>
#include <string>
#include <vector>

#include "tools/kit_command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  velqua::KitStreams io{std::cout, std::cerr};
  const int status = velqua::RunKit(arguments, io);
  std::cout.flush();
  return std::cout ? status : 1;
}
