// velqua-kit: authoring pictures and checking music for the velqua show.
#include <iostream>
#include <string>
#include <vector>

#include "kit/cli/kit_command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  velqua::KitStreams io{std::cout, std::cerr};
  const int status = velqua::RunKit(arguments, io);
  std::cout.flush();
  if (!std::cout) {
    // A full disk or a closed pipe behind standard output: the text is lost.
    std::cerr << "velqua-kit: standard output: cannot write\n";
    return 1;
  }
  return status;
}
