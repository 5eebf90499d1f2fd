// velqua: the logo show on this terminal.
#include <iostream>
#include <string>
#include <vector>

#include "app/velqua_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return velqua::RunVelqua(arguments, std::cout, std::cerr);
}
