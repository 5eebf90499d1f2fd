#include "kit/picture/picture_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace velqua {
namespace {

// The whole screen with a marker of its own: 'V' yellow on blue first.
ByteString ScreenImageMarked(std::uint8_t marker) {
  CellGrid cells{};
  cells[0] = Cell{'V', 0x1E};
  cells[static_cast<std::size_t>(CellIndex(3, 40))] = Cell{'>', 0x0F};
  ByteString file = MakeScreenImage(cells);
  file[0] = static_cast<char>(marker);
  return file;
}

// One row of 80 cells: 'V' yellow on blue first, then blanks.
ByteString XBinRow() {
  ByteString file("XBIN\x1a\x50\x00\x01\x00\x10\x00", 11);
  file += "V\x1e";
  for (int column = 2; column <= kScreenColumns; column++) {
    file += ByteString(" \x07", 2);
  }
  return file;
}

struct Use {
  PictureUse use;
  const char* refusal;  // the start of the words, or "" when it is read
};

// A file of each kind given to every kind of command: read by those that
// read it, refused by the rest in words that name the command that does.
TEST(PictureReading, EveryCommandTakesWhatItReadsAndNamesTheOneForTheRest) {
  const ByteString unmarked = ScreenImageMarked(0x00);
  const struct {
    const char* name;
    ByteString file;
    FileKind kind;
    std::vector<Use> uses;
  } rows[] = {
      {"NOMARK.SCR",
       unmarked,
       FileKind::ScreenImage,
       {{PictureUse::AnyPicture, ""},
        {PictureUse::ScreenImage, ""},
        {PictureUse::AnsiArt,
         "NOMARK.SCR: not ANSI art: it is a screen image file (`velqua-kit scr info`"},
        {PictureUse::XBin, "NOMARK.SCR: not an XBin file: it is a screen image file"},
        {PictureUse::BinaryText, "NOMARK.SCR: not BIN art: it is a screen image file"}}},
      {"logo.xb",
       XBinRow(),
       FileKind::XBin,
       {{PictureUse::AnyPicture, ""},
        {PictureUse::XBin, ""},
        {PictureUse::ScreenImage,
         "logo.xb: not a screen image file: it is an XBin file (`velqua-kit scr from-xbin` "
         "reads it)"},
        {PictureUse::AnsiArt,
         "logo.xb: not ANSI art: it is an XBin file (`velqua-kit scr "
         "from-xbin`"},
        {PictureUse::BinaryText, "logo.xb: not BIN art: it is an XBin file"}}},
      {"logo.ans",
       "\x1b[1;33;44mV",
       FileKind::AnsiArt,
       {{PictureUse::AnyPicture, ""},
        {PictureUse::AnsiArt, ""},
        {PictureUse::ScreenImage,
         "logo.ans: not a screen image file: it looks like ANSI art (`velqua-kit scr "
         "from-ans`"}}},
      {"photo.png",
       ByteString("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
       FileKind::Other,
       {{PictureUse::AnyPicture,
         "photo.png: not a picture the kit reads (a screen image file, ANSI art, XBin or BIN): "
         "it begins with 89h"},
        {PictureUse::AnsiArt, ""}}},
      {"empty.scr",
       "",
       FileKind::Empty,
       {{PictureUse::AnyPicture, "empty.scr: not a picture the kit reads"},
        {PictureUse::ScreenImage, "empty.scr: not a screen image file: it is empty"},
        {PictureUse::AnsiArt, ""}}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KindOfPicture(row.name, row.file).kind, row.kind) << row.name;
    for (const Use& use : row.uses) {
      const std::string what =
          std::string(row.name) + ", use " + std::to_string(static_cast<int>(use.use));
      try {
        const PictureReading picture = ReadPicture(row.name, row.file, use.use);
        EXPECT_STREQ(use.refusal, "") << what << ": read";
      } catch (const PictureRefusal& refusal) {
        EXPECT_NE(std::string(use.refusal), "") << what << ": " << refusal.what();
        EXPECT_EQ(std::string(refusal.what()).rfind(use.refusal, 0), 0u)
            << what << ": " << refusal.what();
      }
    }
  }
}

// Read once: the cells, the figures and what the warnings say, from the
// one reading, whatever the kind.
TEST(PictureReading, OneReadingHoldsCellsFiguresAndWarnings) {
  const PictureReading unmarked =
      ReadPicture("NOMARK.SCR", ScreenImageMarked(0x00), PictureUse::AnyPicture);
  EXPECT_EQ(unmarked.screenImage, ScreenImageMarked(0x00));  // as it is, for the show
  EXPECT_EQ(unmarked.loaded.cells[0], (Cell{'V', 0x1E}));
  EXPECT_EQ(unmarked.figures, (std::vector<Figure>{{'>', 3, 40}}));
  EXPECT_TRUE(unmarked.figureWarnings.empty());
  EXPECT_EQ(unmarked.kind.evidence, KindEvidence::Name);

  const PictureReading xbin = ReadPicture("logo.xb", XBinRow(), PictureUse::AnyPicture);
  EXPECT_EQ(xbin.loaded.cells[0], (Cell{'V', 0x1E}));
  EXPECT_EQ(xbin.screenImage.substr(0, 7), ByteString("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));

  const PictureReading art = ReadPicture("a.ans", "<\x1b[Zx", PictureUse::AnsiArt);
  ASSERT_EQ(art.artNotes.size(), 1u);
  EXPECT_EQ(art.artNotes[0], "a.ans: offset 1: sequence ESC[Z ignored");
  ASSERT_EQ(art.figureWarnings.size(), 1u);
  EXPECT_EQ(art.figureWarnings[0].rfind("a.ans: figure \"<\" at row 1, column 1: the show ends", 0),
            0u);

  const ByteString cut = ScreenImageMarked(0xFD).substr(0, 1007);
  const PictureReading damaged = ReadPicture("CUT.SCR", cut, PictureUse::ScreenImage);
  EXPECT_EQ(damaged.loaded.errorCode, 54);
  ASSERT_EQ(damaged.loadWarnings.size(), 1u);
  EXPECT_EQ(damaged.loadWarnings[0].rfind("CUT.SCR: offset 1007: the data is short", 0), 0u);
  const PictureReading tiny = ReadPicture("TINY.SCR", "\xFD\x00", PictureUse::AnyPicture);
  EXPECT_EQ(tiny.screenImage, "\xFD\x00");  // for the show to report
  EXPECT_THROW(RequireHeader("TINY.SCR", tiny), KitFailure);
}

}  // namespace
}  // namespace velqua
