#include "kit/picture/picture_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What a refusal says each use reads, in the order of PictureUse.
constexpr const char* kWanted[] = {
    "a picture the kit reads (a screen image file, ANSI art, XBin or BIN)", "a screen image file",
    "ANSI art", "an XBin file", "BIN art"};
constexpr PictureUse kUses[] = {PictureUse::AnyPicture, PictureUse::ScreenImage,
                                PictureUse::AnsiArt, PictureUse::XBin, PictureUse::BinaryText};

// A file of each kind given to every kind of command: read by those that
// read it, refused by the rest in words that name the command that does.
TEST(PictureReading, EveryCommandTakesWhatItReadsAndNamesTheOneForTheRest) {
  using enum PictureUse;
  const struct {
    const char* name;
    ByteString file;
    FileKind kind;
    std::vector<PictureUse> reads;
    const char* why;  // the start of a refusal's reason
  } rows[] = {
      {"NOMARK.SCR",
       ScreenImageMarked(0x00),
       FileKind::ScreenImage,
       {AnyPicture, ScreenImage},
       "it is a screen image file (`velqua-kit scr info` tells what it holds)"},
      {"logo.xb",
       XBinRow(),
       FileKind::XBin,
       {AnyPicture, XBin},
       "it is an XBin file (`velqua-kit scr from-xbin` reads it)"},
      {"logo.ans",
       "\x1b[1;33;44mV",
       FileKind::AnsiArt,
       {AnyPicture, AnsiArt, BinaryText},
       "it looks like ANSI art (`velqua-kit scr from-ans` reads it)"},
      {"photo.png",
       ByteString("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16),
       FileKind::Other,
       {AnsiArt, BinaryText},
       "it begins with 89h, where a screen image file has FDh"},
      {"empty.scr", "", FileKind::Empty, {AnsiArt, BinaryText}, "it is empty"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KindOfPicture(row.name, row.file).kind, row.kind) << row.name;
    for (const PictureUse use : kUses) {
      const auto u = static_cast<std::size_t>(use);
      const bool reads = std::find(row.reads.begin(), row.reads.end(), use) != row.reads.end();
      const std::string refusal = std::string(row.name) + ": not " + kWanted[u] + ": " + row.why;
      try {
        ReadPicture(row.name, row.file, use);
        EXPECT_TRUE(reads) << row.name << " taken as " << kWanted[u];
      } catch (const PictureRefusal& refused) {
        EXPECT_FALSE(reads) << row.name << " as " << kWanted[u] << ": " << refused.what();
        EXPECT_EQ(std::string(refused.what()).rfind(refusal, 0), 0u) << refused.what();
      } catch (const KitFailure& failure) {
        ADD_FAILURE() << row.name << " as " << kWanted[u] << ": " << failure.what();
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
