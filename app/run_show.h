// The show on the real machine: the controlling terminal and real audio.
// Without any terminal it says so on standard error and ends with 1.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace velqua {

// Takes the terminal over, runs the show to its end, gives the terminal back
// and returns the exit code. picture: a file to show in place of the show's
// own; when the picture is missing, standard error says so once the
// terminal is given back.
int RunShowOnThisMachine(const std::optional<std::string>& picture = std::nullopt);

}  // namespace velqua
