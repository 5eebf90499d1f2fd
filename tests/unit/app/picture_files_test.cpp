/*
 * Checks the file layer that puts a given picture in place of the show's own VELQUA.SCR, over
 * simulated files. Each test opens the picture first and only then asks PictureMissing or
 * PictureThereButRefused, since the answers are about that attempt. The message texts are built
 * from the same object afterwards.
 */
#include "app/picture_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <span>
#include <string>

#include "platform/simulated/simulated_machine.h"

namespace velqua {
namespace {

TEST(PictureFiles, TheGivenPictureStandsInForTheShowsFile) {
  SimulatedFiles files;
  files.entries["logo.scr"].bytes = "picture";
  files.entries["VELQUA.SCR"].bytes = "the show's own";
  files.entries["other"].bytes = "other";
  PictureFiles picture(files, std::string("logo.scr"));
  OpenResult opened = picture.OpenForReading("VELQUA.SCR");
  ASSERT_NE(opened.file, nullptr);
  // Seven bytes are the length of "picture"; the show's own file would give "the sho" here.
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
  // Error 76, a path not found, counts as a missing picture just as an absent file does, while 75
  // does not.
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
    SimulatedFiles files;
    if (row.openError != 0) {
      // The entry goes under the name that will really be opened. A row with error 0 gets no
      // entry, which makes the file absent.
      SimulatedFiles::Entry& entry = files.entries[row.given.value_or("VELQUA.SCR")];
      entry.openError = row.openError;
      // Only b.scr is marked as there: its error 53 alone would read as a missing file, and the
      // errno tells the two apart.
      entry.there = row.thereButErrno != 0;
      entry.openErrno = row.thereButErrno;
    }
    PictureFiles picture(files, row.given);
    EXPECT_EQ(picture.OpenForReading("VELQUA.SCR").file, nullptr);
    const std::string name = row.given.value_or("-");
    EXPECT_EQ(picture.PictureMissing(), row.missing) << name;
    // 0 means no such refusal, so the rows without an errno check that none is reported.
    EXPECT_EQ(picture.PictureThereButRefused(), row.thereButErrno) << name;
    if (row.thereButErrno != 0) {
      EXPECT_EQ(RefusedPictureText(picture), row.text);
    }
    if (!row.missing) {
      continue;
    }
    // A relative name is explained with the folder it was looked for in, an absolute one without
    // it. The last argument is an optional path, which must turn up in the text when it is given.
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
