// velqua-kit's command line: the table of commands, their help, and the
// reading of arguments. Usage errors end with status 2, failures with 1.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velqua {

struct KitStreams {
  std::ostream& out;
  std::ostream& err;
  int outDescriptor = -1;  // the descriptor behind out, where there is one
};

// The arguments of one command after its two words.
struct CommandArguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string> options;  // "--utf8" -> "", "-o" -> "OUT.wav"
  bool Has(const std::string& option) const { return options.count(option) != 0; }
};

using CommandRunner = int (*)(const CommandArguments&, KitStreams&);

struct CommandSpec {
  const char* group;     // "scr"
  const char* name;      // "from-ans"
  const char* synopsis;  // what follows the two words
  const char* summary;   // one line for the overview
  const char* help;      // the rest of `COMMAND --help`, with an example
  std::size_t minimumOperands;
  std::size_t maximumOperands;
  const char* flags;         // options without a value, blank-separated
  const char* valueOptions;  // options that take a value
  CommandRunner run;
};

// argv without the program's name. Returns the exit status.
int RunKit(const std::vector<std::string>& arguments, KitStreams& io);

// "1 cell", "2 cells".
std::string Count(std::size_t n, const std::string& noun);

// A message as a terminal can show it: the bytes of a file name or of a
// file's content that are not printable are escaped, line ends kept.
std::string Printable(std::string_view message);

// "velqua-kit: warning: TEXT" for each, the first few of a long list only;
// UNLISTED more were counted without their text.
void PrintWarnings(KitStreams& io, const std::vector<std::string>& warnings,
                   std::size_t unlisted = 0);

}  // namespace velqua
