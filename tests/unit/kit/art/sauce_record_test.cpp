/*
 * Writes a small picture as PC-set art, appends a SAUCE record built from each case's fields, and
 * reads the file back twice: once for the record alone, once for the picture. The art's size goes
 * into the record, so the art has to be written first.
 */
#include "kit/art/sauce_record.h"

#include <gtest/gtest.h>

#include "kit/art/ansi_art_reader.h"
#include "kit/art/ansi_art_writer.h"

namespace velqua {
namespace {

// What is read differs from what is given only when a field overflows: a title keeps 35 bytes,
// author and group 20 each, so "an author of 22 bytes." loses its last two.
struct SauceCase {
  const char *title, *author, *group;
  const char *readTitle, *readAuthor, *readGroup;  // as a reader finds them
};

class MadeSauce : public testing::TestWithParam<SauceCase> {};

// The record an export appends reads back with its fields, and the art
// before it reads back cell for cell, the record taken for no cell.
TEST_P(MadeSauce, ReadsBackWithTheArt) {
  const SauceCase& c = GetParam();
  CellGrid cells;
  cells.fill(Cell{' ', 0x07});
  cells[static_cast<std::size_t>(CellIndex(3, 4))] = Cell{'>', 0x1E};
  // A drawn last cell puts art right up to the record, and bit 7 of its attribute must survive
  // although the record claims no iCE colours.
  cells[static_cast<std::size_t>(CellIndex(25, 80))] = Cell{0xDB, 0x8C};
  const ByteString art = WriteAnsiArt(cells, ArtCharacters::PcCharacterSet).text;
  SauceRecord fields;
  fields.title = c.title;
  fields.author = c.author;
  fields.group = c.group;
  const ByteString file = art + MakeAnsiSauce(fields, "20270104", art.size());
  ASSERT_EQ(file.size(), art.size() + 1 + kSauceBytes);
  EXPECT_EQ(file[art.size()], '\x1a');
  const auto sauce = FindSauce(file);
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->title, c.readTitle);
  EXPECT_EQ(sauce->author, c.readAuthor);
  EXPECT_EQ(sauce->group, c.readGroup);
  EXPECT_TRUE(sauce->CharacterArt());
  EXPECT_EQ(sauce->fileType, 1);
  EXPECT_EQ(sauce->width, 80);
  EXPECT_EQ(sauce->height, 25);
  EXPECT_FALSE(sauce->IceColours());
  EXPECT_EQ(file.substr(file.size() - kSauceBytes + 82, 8), "20270104");
  const auto byte = [&](std::size_t at) {
    // Going through an unsigned byte keeps values from 80h up from sign-extending and spoiling the
    // sum below.
    return std::size_t{static_cast<std::uint8_t>(file[file.size() - kSauceBytes + at])};
  };
  // The size is stored low byte first: 2C 01 00 00 gives 44 + 256 = 300.
  const std::size_t size = byte(90) | byte(91) << 8 | byte(92) << 16 | byte(93) << 24;
  EXPECT_EQ(size, art.size());
  const AnsiArt read = ReadAnsiArt(file);
  EXPECT_EQ(read.cells, cells);
  EXPECT_TRUE(read.notes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MadeSauce,
    testing::Values(SauceCase{"", "", "", "", "", ""},
                    SauceCase{"Dancing", "ann", "velq", "Dancing", "ann", "velq"},
                    // Longer than their fields: cut, not spilled into the next.
                    SauceCase{"a title of forty-one characters, too long", "an author of 22 bytes.",
                              "a group of 21 bytes..", "a title of forty-one characters, to",
                              "an author of 22 byte", "a group of 21 bytes."}));

}  // namespace
}  // namespace velqua
