/*
 * Checks the command table through KitCommands() and compares it with LeftOutBecause, which is
 * expected to give a text for a command left out of this build and null otherwise. Built looks a
 * command up by group and name, and the tests read the table's fields without running a command.
 */
#include "kit/cli/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace velqua {
namespace {

bool Built(std::string_view group, std::string_view name) {
  for (const CommandSpec& command : KitCommands()) {
    if (group == command.group && name == command.name) {
      return true;
    }
  }
  return false;
}

TEST(CommandTable, EachCommandOnceWithItsHelpAndRunner) {
  std::set<std::string> seen;
  for (const CommandSpec& command : KitCommands()) {
    const std::string name = std::string(command.group) + " " + command.name;
    // The key joins group and name, so one name may stand in two groups; a second insert of the
    // same pair returns false.
    EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
    EXPECT_NE(command.run, nullptr) << name;
    EXPECT_NE(std::string(command.help).find("Example"), std::string::npos) << name;
    EXPECT_LE(command.minimumOperands, command.maximumOperands) << name;
  }
}

// The commands that need the kit's pictures or video are either in this
// build or say what to install, never both and never neither.
TEST(CommandTable, CommandsOfOptionalLibrariesAreBuiltOrSayWhatToInstall) {
  const struct {
    const char* group;
    const char* name;
  } optional[] = {{"scr", "png"}, {"show", "record"}, {"show", "render"}, {"show", "gif"}};
  for (const auto& command : optional) {
    const char* missing = LeftOutBecause(command.group, command.name);
    // A listed command must give true and false here, an absent one false and true. Listed with a
    // reason, or absent without one, makes the sides equal and fails.
    EXPECT_NE(Built(command.group, command.name), missing != nullptr)
        << command.group << " " << command.name;
    if (missing != nullptr) {
      EXPECT_NE(std::string(missing).find("install"), std::string::npos) << missing;
    }
  }
}

TEST(CommandTable, NothingIsLeftOutOfTheCommandsEveryBuildHas) {
  for (const CommandSpec& command : KitCommands()) {
    EXPECT_EQ(LeftOutBecause(command.group, command.name), nullptr)
        << command.group << " " << command.name;
  }
  // Null is also the answer for an unknown or empty name, so null alone does not show that a
  // command exists.
  EXPECT_EQ(LeftOutBecause("scr", "nope"), nullptr);
  EXPECT_EQ(LeftOutBecause("mml", ""), nullptr);
}

}  // namespace
}  // namespace velqua
