/*
 * Runs one velqua-kit command from its words and turns errors into messages and exit statuses.
 * RunKit calls Dispatch, which answers help and version requests itself or finds the command's
 * row, has ReadArguments check the words against it and calls its function. Errors travel up as
 * exceptions, UsageError for a wrong command line and KitFailure for the rest, and RunKit prints
 * them on the error stream. Help texts are put together from the same rows, so a new row shows up
 * in them by itself.
 */
#include "kit/cli/kit_command_line.h"

#include <algorithm>
#include <new>
#include <span>
#include <sstream>
#include <string_view>

#include "console/visible_text.h"
#include "kit/cli/command_table.h"
#include "kit/cli/mml_reference.h"
#include "kit/kit_error.h"

namespace velqua {

namespace {

constexpr std::string_view kProgram = "velqua-kit";
constexpr std::size_t kWarningsShown = 20;
constexpr const char* kOutputsHelp =
    "Outputs: a command never destroys what stands under the name it writes.\n"
    "  -                  standard output; binary data goes to a terminal only\n"
    "                     with --force\n"
    "  a regular file     replaced whole or not at all (a temporary file beside it,\n"
    "                     then renamed), keeping its permission bits and owner; a\n"
    "                     failure or a signal leaves it as it was, and nothing beside\n"
    "                     it; written in place, as cp does, where a replacement\n"
    "                     would split its hard links, change its owner or group, or\n"
    "                     cannot be made in its folder\n"
    "  a symbolic link    followed: its target is written, the link stays; in a\n"
    "                     sticky shared folder (/tmp) only a link of your own or of\n"
    "                     the folder's owner\n"
    "  a device, a FIFO   written through (/dev/null, /dev/stdout), never replaced\n"
    "  a folder, a block device, a place that cannot be written: refused, status 1\n";

std::string Overview() {
  std::ostringstream text;
  text << "velqua-kit: pictures and music for the velqua show\n\n"
       << "Usage: velqua-kit COMMAND [ARGUMENTS]\n"
       << "       velqua-kit COMMAND --help   explains one command, with an example\n"
       << "       velqua-kit mml --help       the music language in brief\n"
       << "       velqua-kit --version\n\n"
       << "Commands:\n";
  for (const CommandSpec& command : KitCommands()) {
    std::string head = std::string(command.group) + " " + command.name;
    // Starts the summaries in one column: \"scr from-ans\" has 12 characters and gets 3 blanks. A
    // head of 15 or more gets one blank, as the unsigned subtraction would wrap.
    text << "  " << head << std::string(head.size() < 15 ? 15 - head.size() : 1, ' ')
         << command.summary << "\n";
  }
  const std::vector<std::string> leftOut = LeftOutCommandNames();
  for (std::size_t i = 0; i < leftOut.size(); i++) {
    // The heading goes before the first name and the line end after the last, so an empty list
    // prints nothing.
    text << (i == 0 ? "\nLeft out of this build (each says what to install):\n  " : ", ")
         << leftOut[i] << (i + 1 == leftOut.size() ? "\n" : "");
  }
  text << "\n" << kOutputsHelp;
  return text.str();
}

// The music language, then the music commands.
std::string MusicHelp() {
  std::string text = std::string(kMusicReference) + "\nCommands:\n";
  for (const CommandSpec& command : KitCommands()) {
    if (std::string_view(command.group) == "mml") {
      text += "  velqua-kit mml " + std::string(command.name) + " " + command.synopsis + "\n";
    }
  }
  return text;
}

std::string HelpOf(const CommandSpec& command) {
  std::string synopsis = command.synopsis;
  return "Usage: velqua-kit " + std::string(command.group) + " " + command.name +
         (synopsis.empty() ? "" : " " + synopsis) + "\n\n" + command.help;
}

bool IsHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}

// Compares whole words, so \"--f\" does not match \"--force\", and an empty list matches nothing.
bool Listed(const char* list, std::string_view word) {
  std::istringstream words(list);
  std::string item;
  while (words >> item) {
    if (item == word) {
      return true;
    }
  }
  return false;
}

// MORE ends with a blank when it names a command: \"scr show \" gives `velqua-kit scr show
// --help`, and an empty one gives `velqua-kit --help`.
[[noreturn]] void Usage(const std::string& message, const std::string& more) {
  throw UsageError(message + " (see `velqua-kit " + more + "--help`)");
}

// "OUT.wav" from a synopsis "-o OUT.wav ...".
std::string OutputPlaceholder(const CommandSpec& command) {
  std::istringstream words(command.synopsis);
  std::string word;
  while (words >> word) {
    if (word == "-o" && words >> word) {
      return word;
    }
  }
  return "OUT";
}

CommandArguments ReadArguments(const CommandSpec& command, std::span<const std::string> words) {
  const std::string name = std::string(command.group) + " " + command.name;
  CommandArguments arguments;
  bool operandsOnly = false;
  for (std::size_t i = 0; i < words.size(); i++) {
    const std::string& word = words[i];
    // A lone \"-\" is an operand, since it stands for standard output, and so is an empty word.
    // After \"--\" words with a leading dash are operands too.
    if (operandsOnly || word.size() < 2 || word[0] != '-') {
      arguments.operands.push_back(word);
    } else if (word == "--") {
      operandsOnly = true;
    } else if (Listed(command.flags, word)) {
      arguments.options[word] = "";
    } else if (Listed(command.valueOptions, word)) {
      if (i + 1 >= words.size()) {
        Usage(name + ": " + word + " needs a value", name + " ");
      }
      // Takes the next word whatever it looks like, which lets `-o -` work. An option given twice
      // keeps its last value.
      arguments.options[word] = words[++i];
    } else {
      Usage(name + ": unknown option " + word, name + " ");
    }
  }
  // -o names the output and is needed; the other options with a value are
  // settings with defaults.
  if (Listed(command.valueOptions, "-o") && !arguments.Has("-o")) {
    Usage(name + ": -o " + OutputPlaceholder(command) + " is needed", name + " ");
  }
  const std::size_t count = arguments.operands.size();
  if (count < command.minimumOperands || count > command.maximumOperands) {
    Usage(name + ": expected " + command.synopsis + (command.synopsis[0] ? "" : "no operands"),
          name + " ");
  }
  return arguments;
}

int Dispatch(const std::vector<std::string>& words, KitStreams& io) {
  if (words.empty()) {
    Usage("no command given", "");
  }
  if (IsHelp(words[0])) {
    io.out << Overview();
    return 0;
  }
  if (words[0] == "--version") {
    io.out << kProgram << " " << VELQUA_VERSION << "\n";
    return 0;
  }
  const std::span<const CommandSpec> commands = KitCommands();
  // A group whose commands are all left out of this build has no rows, so the second test is what
  // makes it known.
  const bool groupKnown = std::any_of(commands.begin(), commands.end(),
                                      [&](const CommandSpec& c) { return words[0] == c.group; }) ||
                          LeftOutBecause(words[0], "") != nullptr;
  if (!groupKnown) {
    Usage("unknown command " + words[0], "");
  }
  if (words.size() < 2) {
    Usage(words[0] + ": which command?", "");
  }
  if (IsHelp(words[1])) {
    io.out << (words[0] == "mml" ? MusicHelp() : Overview());
    return 0;
  }
  for (const CommandSpec& command : commands) {
    if (words[0] == command.group && words[1] == command.name) {
      const std::span<const std::string> rest(words.begin() + 2, words.end());
      // Looked for before the arguments are read, so `scr show --help` works without its operand.
      if (std::any_of(rest.begin(), rest.end(), [](const std::string& w) { return IsHelp(w); })) {
        io.out << HelpOf(command);
        return 0;
      }
      return command.run(ReadArguments(command, rest), io);
    }
  }
  // Reached when no row matched; a command this build lacks is a failure with advice, not a usage
  // error.
  if (const char* missing = LeftOutBecause(words[0], words[1])) {
    throw KitFailure(missing);
  }
  Usage("unknown command " + words[0] + " " + words[1], "");
}

}  // namespace

std::string Count(std::size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string Printable(std::string_view message) {
  std::string text;
  // Escapes line by line to keep the line ends. The <= gives an empty last line its turn, and
  // start = end + 1 then passes the size and ends the loop.
  for (std::size_t start = 0; start <= message.size();) {
    const std::size_t end = std::min(message.find('\n', start), message.size());
    text += VisibleText(message.substr(start, end - start));
    if (end < message.size()) {
      text += '\n';
    }
    start = end + 1;
  }
  return text;
}

void PrintWarnings(KitStreams& io, const std::vector<std::string>& warnings, std::size_t unlisted) {
  const std::size_t shown = std::min(warnings.size(), kWarningsShown);
  for (std::size_t i = 0; i < shown; i++) {
    io.err << kProgram << ": warning: " << Printable(warnings[i]) << "\n";
  }
  // With 25 warnings and 3 unlisted, 20 are printed and this line says 8 more.
  if (warnings.size() + unlisted > shown) {
    io.err << kProgram << ": warning: " << warnings.size() + unlisted - shown << " more warnings\n";
  }
}

// Exceptions other than these three types pass on to the caller.
int RunKit(const std::vector<std::string>& arguments, KitStreams& io) {
  try {
    return Dispatch(arguments, io);
  } catch (const UsageError& error) {
    io.err << kProgram << ": " << Printable(error.what()) << "\n";
    return kExitUsage;
  } catch (const KitFailure& error) {
    io.err << kProgram << ": " << Printable(error.what()) << "\n";
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    io.err << kProgram << ": out of memory\n";
    return kExitFailure;
  }
}

}  // namespace velqua
