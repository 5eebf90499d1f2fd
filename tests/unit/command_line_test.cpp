/*
 * Takes the command from its argument list to its exit status, and checks the file layer that puts
 * a named picture in place of the show's own. The parsing test gives argument lists to
 * ReadCommandLine, while the command tests run RunVelqua on string streams and compare status and
 * text. The picture tests wrap a VirtualFiles in a PictureFiles and open VELQUA.SCR through it
 * before they ask why the open failed, because the answers and the explaining texts describe that
 * attempt.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sstream>
#include <string>
#include <vector>

#include "app/picture_files.h"
#include "app/velqua_command.h"
#include "platform/virtual/virtual_machine.h"

namespace velqua {
namespace {

TEST(CommandLine, EachFormOfTheCommand) {
  struct Row {
    std::vector<std::string> arguments;
    Request request;
    std::optional<std::string> picture;
  };
  // The picture stays unset for help, version and faulty lines, even if one was named: logo.scr
  // followed by --help gives Help and no picture. After a lone -- the next argument is a name
  // whatever it looks like, and a lone - is a name too. An unknown option ahead of --help still
  // makes the line a usage error.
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
      // The quotes make an empty argument visible in a failure message, as ''.
      name += "'" + argument + "' ";
    }
    const CommandLine line = ReadCommandLine(row.arguments);
    EXPECT_EQ(line.request, row.request) << name;
    EXPECT_EQ(line.picture, row.picture) << name;
    // Compared both ways: a usage error must explain itself, and a good line must leave the
    // problem text empty.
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
  // The walk steps from newline to newline, so it relies on the help text ending in one; without
  // it find gives npos and the width check fails.
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    // The newline itself is not counted, so 79 characters pass and 80 fail.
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
    EXPECT_TRUE(out.str().starts_with(row.out)) << out.str();
    EXPECT_TRUE(err.str().starts_with(row.err)) << err.str();
    // An empty expected start matches whatever was printed, so this line is what proves that the
    // usage errors leave standard output empty.
    EXPECT_EQ(out.str().empty(), std::string(row.out).empty()) << row.arguments[0];
  }
}

TEST(CommandLine, HelpThatCannotBeWrittenIsAFailure) {
  std::ostringstream out;
  // With badbit set no insertion succeeds, so the status has to be 1, apart from both success and
  // the 2 of a usage error.
  out.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(RunVelqua({"--help"}, out, err), 1);
}

TEST(PictureFiles, TheGivenPictureStandsInForTheShowsFile) {
  VirtualFiles files;
  // The contents differ, so the bytes read back tell which entry was really opened.
  files.entries["logo.scr"].bytes = "picture";
  files.entries["VELQUA.SCR"].bytes = "the show's own";
  files.entries["other"].bytes = "other";
  PictureFiles picture(files, std::string("logo.scr"));
  OpenResult opened = picture.OpenForReading("VELQUA.SCR");
  ASSERT_NE(opened.file, nullptr);
  std::string bytes(7, '\0');
  opened.file->Read(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(bytes, "picture");
  EXPECT_FALSE(picture.PictureMissing());
  EXPECT_NE(picture.OpenForReading("other").file, nullptr) << "other names pass through";
}

TEST(PictureFiles, AMissingPictureIsExplained) {
  struct Row {
    std::optional<std::string> given;
    int openError;  // 0: no such file at all
    bool missing;
    const char* text;
    int thereButErrno = 0;  // refused as not found though there, for this reason
  };
  const Row rows[] = {
      {std::nullopt, 0, true, "velqua: no picture: VELQUA.SCR was looked for in /home/u/show.\n"},
      {"pics/a.scr", 76, true, "velqua: no picture: pics/a.scr was looked for in /home/u/show.\n"},
      {"/pics/a.scr", 0, true,
       "velqua: no picture: /pics/a.scr was looked for and is not there.\n"},
      {"a.scr", 75, false, ""},  // there, but refused: the report says enough
      // There, but no descriptor was left: "File not found" is the report,
      // and no hint to give the path of a picture that was given.
      {"b.scr", 53, false, "velqua: b.scr is there, but could not be opened: Too many open files\n",
       EMFILE},
  };
  for (const Row& row : rows) {
    VirtualFiles files;
    // With openError 0 no entry is made and the name is simply absent. Otherwise the entry stands
    // under the name that will be looked up, the given one or the show's own.
    if (row.openError != 0) {
      VirtualFiles::Entry& entry = files.entries[row.given.value_or("VELQUA.SCR")];
      entry.openError = row.openError;
      entry.there = row.thereButErrno != 0;
      entry.openErrno = row.thereButErrno;
    }
    PictureFiles picture(files, row.given);
    // The show's name is asked for even where a picture was given, so the substitution is part of
    // what is tested.
    EXPECT_EQ(picture.OpenForReading("VELQUA.SCR").file, nullptr);
    const std::string name = row.given.value_or("-");
    // Error 76 on the path counts as missing just like an absent entry; 75 and the refused 53 do
    // not.
    EXPECT_EQ(picture.PictureMissing(), row.missing) << name;
    EXPECT_EQ(picture.PictureThereButRefused(), row.thereButErrno) << name;
    if (row.thereButErrno != 0) {
      EXPECT_EQ(RefusedPictureText(picture), row.text);
    }
    if (!row.missing) {
      continue;
    }
    // The third argument is an optional further path. Without one the text must still show how to
    // name a picture; with one, as in the check below, it must mention that path.
    const std::string text = MissingPictureText(picture, "/home/u/show", std::nullopt);
    EXPECT_TRUE(text.starts_with(row.text)) << text;
    EXPECT_NE(text.find("velqua PICTURE"), std::string::npos) << name;
    EXPECT_NE(MissingPictureText(picture, "/", "/usr/share/velqua/VELQUA.SCR")
                  .find("/usr/share/velqua/VELQUA.SCR"),
              std::string::npos)
        << name;
  }
}

}  // namespace
}  // namespace velqua
