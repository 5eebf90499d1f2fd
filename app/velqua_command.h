// velqua as a command: the command line read, then the help, the version,
// a usage error or the show itself.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velqua {

// arguments: argv without the program's name. Returns the exit status.
int RunVelqua(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace velqua
