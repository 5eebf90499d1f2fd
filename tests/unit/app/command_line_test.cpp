/*
 * Checks the command's arguments at two depths: ReadCommandLine alone, which sorts them into a
 * request, a picture name and a problem text, and RunVelqua, which acts on them and writes to the
 * two streams it is handed. Tables of rows drive both. The runs use only requests answered with
 * text, so no terminal is needed.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/velqua_command.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {
namespace {

TEST(CommandLine, EachFormOfTheCommand) {
  struct Row {
    std::vector<std::string> arguments;
    Request request;
    std::optional<std::string> picture;
  };
  // A --help after a picture drops the picture and gives Help, but after the unknown -x the usage
  // error stands. A lone - is a picture name, and behind -- even --help is one.
  const Row rows[] = {
      {{}, Request::Show, std::nullopt},
      {{"logo.scr"}, Request::Show, "logo.scr"},
      {{"/pictures/a b.scr"}, Request::Show, "/pictures/a b.scr"},
      {{"-"}, Request::Show, "-"},
      {{"--", "-odd.scr"}, Request::Show, "-odd.scr"},
      {{"--", "--help"}, Request::Show, "--help"},
      {{"--help"}, Request::Help, std::nullopt},
      {{"-h"}, Request::Help, std::nullopt},
      {{"logo.scr", "--help"}, Request::Help, std::nullopt},
      {{"--version"}, Request::Version, std::nullopt},
      {{"--colour"}, Request::UsageError, std::nullopt},
      {{"-x", "--help"}, Request::UsageError, std::nullopt},
      {{"a.scr", "b.scr"}, Request::UsageError, std::nullopt},
      {{""}, Request::UsageError, std::nullopt},
  };
  for (const Row& row : rows) {
    std::string name;
    for (const auto& argument : row.arguments) {
      name += "'" + argument + "' ";
    }
    const CommandLine line = ReadCommandLine(row.arguments);
    EXPECT_EQ(line.request, row.request) << name;
    EXPECT_EQ(line.picture, row.picture) << name;
    // A problem text is there exactly when the request is a usage error.
    EXPECT_EQ(line.problem.empty(), row.request != Request::UsageError) << name;
  }
}

TEST(CommandLine, HelpNamesTheKeysStatusesAndEnvironment) {
  const std::string help(HelpText());
  for (const char* word :
       {"Usage: velqua [PICTURE]", "VELQUA.SCR", "any key", "Exit status", "VELQUA_COLOURS",
        "COLORTERM", "TERM", "SDL_AUDIODRIVER", "NO87", "LC_ALL", "53"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // The loop counts on the text ending in a newline: each line is measured up to one, and the next
  // starts just after it.
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 79u) << "a line wider than a terminal: "
                                << help.substr(start, end - start);
    start = end + 1;
  }
}

// What the command prints and returns, for the requests that never take the
// terminal over.
TEST(CommandLine, AnswersWithoutTheShow) {
  struct Row {
    std::vector<std::string> arguments;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // the start of standard error
  };
  const Row rows[] = {
      {{"--help"}, 0, "Usage: velqua [PICTURE]\n", ""},
      {{"--version"}, 0, "velqua 1.", ""},
      {{"--colours=16"}, 2, "", "velqua: unknown option '--colours=16'\nUsage: velqua [PICTURE]"},
      {{"a", "b"}, 2, "", "velqua: one picture at the most, not also 'b'\n"},
  };
  for (const Row& row : rows) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunVelqua(row.arguments, out, err), row.status) << row.arguments[0];
    // Only the start is compared, so that the version's later digits and the rest of the help may
    // change. An empty start matches any text, which is why standard output is also checked for
    // being empty.
    EXPECT_TRUE(out.str().starts_with(row.out)) << out.str();
    EXPECT_TRUE(err.str().starts_with(row.err)) << err.str();
    EXPECT_EQ(out.str().empty(), std::string(row.out).empty()) << row.arguments[0];
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenIsAFailure) {
  std::ostringstream out;
  // A stream with badbit set drops what is written to it, so the failure shows only in its state.
  // The status is then 1, apart from the 2 of a usage error.
  out.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunVelqua({"--help"}, out, err), 1);
}

}  // namespace
}  // namespace velqua
