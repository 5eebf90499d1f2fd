#include "platform/posix/picture_lookup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/scratch_folder.h"

namespace velqua {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalled = "/usr/share/velqua/VELQUA.SCR";

// The choice as a table: a picture given wins; then the current folder's,
// as on the PC; then the installed one; with neither, the show's own name,
// which the show reports as not found.
TEST(PictureLookup, TheCurrentFolderFirstThenTheInstalledPicture) {
  struct Row {
    const char* what;
    std::optional<std::string> given;
    std::optional<std::string> here;
    std::optional<std::string> installed;
    const char* chosen;
  };
  const Row rows[] = {
      {"a name given", "logo.scr", "VELQUA.SCR", kInstalled, "logo.scr"},
      {"a path given", "/pics/a.scr", std::nullopt, kInstalled, "/pics/a.scr"},
      {"the current folder", std::nullopt, "VELQUA.SCR", kInstalled, "VELQUA.SCR"},
      {"the current folder, another case", std::nullopt, "velqua.scr", kInstalled, "velqua.scr"},
      {"installed", std::nullopt, std::nullopt, kInstalled, kInstalled},
      {"neither", std::nullopt, std::nullopt, std::nullopt, "VELQUA.SCR"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ChoosePicture({row.given, "VELQUA.SCR", row.here, row.installed}), row.chosen)
        << row.what;
  }
}

// The real folder: any entry by the show's name counts, whatever its case
// or kind, so that the show says what is wrong with it. The test program
// stands where nothing is installed.
TEST(PictureLookup, WhatTheCurrentFolderHolds) {
  const fs::path folder = MakeScratchFolder("velqua-lookup");
  ASSERT_FALSE(folder.empty());
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  EXPECT_EQ(FindPicture(std::nullopt, "VELQUA.SCR"), "VELQUA.SCR") << "an empty folder";
  EXPECT_EQ(FindPicture("given.scr", "VELQUA.SCR"), "given.scr") << "a name given";
  std::ofstream("velqua.Scr") << "x";
  EXPECT_EQ(FindPicture(std::nullopt, "VELQUA.SCR"), "velqua.Scr") << "another case";
  fs::create_symlink("nowhere", "VELQUA.SCR");
  EXPECT_EQ(FindPicture(std::nullopt, "VELQUA.SCR"), "VELQUA.SCR") << "a link to nothing";
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velqua
