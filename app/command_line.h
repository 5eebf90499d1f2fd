// What the user asked of velqua on its command line: the show (on the
// default picture or on a given one), its help, or its version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqua {

// Usage errors end with this status, as other command line programs do.
inline constexpr int kUsageErrorStatus = 2;

enum class Request : unsigned char { Show, Help, Version, UsageError };

struct CommandLine {
  Request request = Request::Show;
  std::optional<std::string> picture;  // none: the show's own file name
  std::string problem;                 // for a usage error: what was wrong
};

// The arguments after the program's name. "--" ends the options, so that a
// picture whose name starts with "-" can be given.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// What --help prints: usage, what the show does, its keys, its exit
// statuses and the environment variables it reads.
std::string_view HelpText();
std::string VersionText();
// The short message of a usage error, for standard error.
std::string UsageErrorText(const CommandLine& line);

}  // namespace velqua
