// A show recorded as asciicast and replayed through a terminal emulator
// shows, at every frame of the show, the show's own screen.
#include "kit/media/asciicast_file.h"

#include <gtest/gtest.h>

#include "kit/media/show_recording.h"
#include "kit/picture/screen_image_file.h"
#include "platform/terminal/pc_charset.h"
#include "platform/vga_palette.h"
#include "tests/unit/kit/media/bundled_picture.h"
#include "tests/unit/platform/terminal/vterm_screen.h"

namespace velqua {
namespace {

using testing::BundledPicture;
using testing::kEvening;

// One event line of the cast, taken apart: seconds since the start, the kind, and the data with
// its JSON escapes undone, so that it can be compared with a recorded write or fed to the terminal
// as it is.
struct CastEvent {
  double seconds;
  std::string kind;
  std::string data;
};

// The JSON string starting at `at` (its opening quote), unescaped.
std::string ReadJsonString(const std::string& text, std::size_t& at) {
  // On return `at` stands just past the closing quote, so the caller can go on searching from
  // there for the next string.
  std::string out;
  for (at++; at < text.size() && text[at] != '"'; at++) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    const char escape = text[++at];
    if (escape == 'u') {
      const auto code = std::stoul(text.substr(at + 1, 4), nullptr, 16);
      EXPECT_LT(code, 0x80u) << "only control characters are escaped";
      out += static_cast<char>(code);
      // Now on the last of the four hex digits; the loop's own step moves past it.
      at += 4;
    } else {
      EXPECT_TRUE(escape == '"' || escape == '\\') << "escape " << escape;
      out += escape;
    }
  }
  at++;
  return out;
}

// Splits the cast at its newlines: the first line goes to the header, each later one becomes an
// event. Every line, the last included, has to end in a newline, since the loop stops once the
// newline it found is the text's last byte.
std::vector<CastEvent> ReadEvents(const std::string& cast, std::string& header) {
  std::vector<CastEvent> events;
  std::size_t lineEnd = cast.find('\n');
  header = cast.substr(0, lineEnd);
  while (lineEnd + 1 < cast.size()) {
    const std::size_t start = lineEnd + 1;
    lineEnd = cast.find('\n', start);
    const std::string line = cast.substr(start, lineEnd - start);
    EXPECT_EQ(line.front(), '[');
    EXPECT_EQ(line.back(), ']');
    CastEvent event;
    std::size_t at = 0;
    // The count from stod is relative to the text after the bracket, hence the + 1 below. For
    // [1.5, "o", "x"] it is 3, and the search for the kind's quote starts at index 4, the comma.
    event.seconds = std::stod(line.substr(1), &at);
    at = line.find('"', at + 1);
    event.kind = ReadJsonString(line, at);
    at = line.find('"', at);
    event.data = ReadJsonString(line, at);
    // Only the closing bracket may be left: a fourth element or trailing bytes would fail here.
    EXPECT_EQ(at, line.size() - 1) << line;
    events.push_back(event);
  }
  return events;
}

// The recordings are compared inside EXPECT_TRUE and EXPECT_FALSE, which keeps whole casts out of
// a failure's message.
TEST(ShowRecord, TheSamePictureAndTimeGiveTheSameRecording) {
  const std::string picture = BundledPicture();
  const ShowRecording first = RecordShow(picture, kEvening);
  const ShowRecording again = RecordShow(picture, kEvening);
  const ShowRecording later = RecordShow(picture, TimeOfDay{7, 5, 31, 42});
  EXPECT_TRUE(MakeAsciicast({}, first.terminal) == MakeAsciicast({}, again.terminal));
  EXPECT_FALSE(MakeAsciicast({}, first.terminal) == MakeAsciicast({}, later.terminal))
      << "the time of day seeds the probes";
  EXPECT_EQ(first.errorCode, 0);
  // The tune ends the show after about 24 seconds of its own clock.
  EXPECT_GT(first.endNanoseconds, 23'000'000'000);
  EXPECT_LT(first.endNanoseconds, 26'000'000'000);
}

TEST(ShowRecord, AnAsciicastV2FileOfTimedOutput) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  std::string header;
  const std::vector<CastEvent> events =
      ReadEvents(MakeAsciicast({80, 25, "velqua"}, recording.terminal), header);
  EXPECT_EQ(header,
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": \"velqua\", "
            "\"env\": {\"TERM\": \"xterm-256color\"}}");
  // Each recorded write becomes exactly one event, in the same order. The loop indexes both lists
  // alike, so a difference in length has to stop the test here.
  ASSERT_EQ(events.size(), recording.terminal.size());
  for (std::size_t i = 0; i < events.size(); i++) {
    EXPECT_EQ(events[i].kind, "o");
    EXPECT_EQ(events[i].data, recording.terminal[i].bytes) << "event " << i;
    EXPECT_NEAR(events[i].seconds, static_cast<double>(recording.terminal[i].timeNanoseconds) / 1e9,
                1e-6);
    if (i > 0) {
      EXPECT_GE(events[i].seconds, events[i - 1].seconds) << "event " << i;
    }
  }
}

// A picture whose figure stands in row 1: the show ends with run-time error
// 5, and the terminal shows its report and the key prompt, which nobody
// answers: the recording ends there, as the terminal stands.
CellGrid FigureInRowOne() {
  CellGrid cells{};
  for (Cell& cell : cells) {
    // A space in grey (7) on black (0), the pair ColourShows also accepts as the terminal's
    // default colours.
    cell = {' ', 0x07};
  }
  cells[static_cast<std::size_t>(CellIndex(1, 40))] = {'<', 0x0F};
  return cells;
}

// Drops the times and joins the bytes, so a search also finds text that was split over several
// writes.
std::string Concatenated(const std::vector<TerminalWrite>& writes) {
  std::string all;
  for (const TerminalWrite& write : writes) {
    all += write.bytes;
  }
  return all;
}

TEST(ShowRecord, AnErrorsReportAndKeyPromptEndTheRecording) {
  const ShowRecording recording = RecordShow(MakeScreenImage(FigureInRowOne()), kEvening);
  ASSERT_EQ(recording.errorCode, 5);
  ASSERT_TRUE(recording.promptNanoseconds.has_value());
  const std::string all = Concatenated(recording.terminal);
  const std::size_t report = all.find("\r\nIllegal function call in module VELQUA   at address ");
  // The offset is used again below, so a missing report stops the test, showing at most the last
  // 200 bytes of the output.
  ASSERT_NE(report, std::string::npos) << all.substr(all.size() > 200 ? all.size() - 200 : 0);
  const std::string prompt = "\r\n\r\nHit any key to return to system";
  EXPECT_TRUE(all.ends_with(prompt)) << "nothing after the prompt nobody answers";
  // Starting at report + 2 skips the line break that opens the report, so the next one found is
  // the break that ends it. The prompt must begin at that very byte, with nothing in between.
  EXPECT_EQ(all.find(prompt), all.find("\r\n", report + 2)) << "the prompt follows the report";
  EXPECT_LE(recording.terminal.back().timeNanoseconds, *recording.promptNanoseconds);
}

TEST(ShowRecord, AShowThatEndsWellHasNoPrompt) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  EXPECT_FALSE(recording.promptNanoseconds.has_value());
  EXPECT_EQ(Concatenated(recording.terminal).find("Hit any key"), std::string::npos);
}

// Control characters, 0x7F among them, take the four-digit form even where JSON has a shorter one,
// as for \r; bytes of UTF-8 pass unchanged. ReadJsonString accepts just these escapes.
TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  const struct {
    std::string text, json;
  } cases[] = {{"plain", "\"plain\""},
               {"a\"b\\c", "\"a\\\"b\\\\c\""},
               {"\x1b[1;1H\r\n", "\"\\u001b[1;1H\\u000d\\u000a\""},
               {"\x7f", "\"\\u007f\""},
               {"\xe2\x95\x90", "\"\xe2\x95\x90\""}};
  for (const auto& c : cases) {
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

// Packed as 0xRRGGBB: red 0xAA, green 0x55 and blue 0 give 0xAA5500.
std::uint32_t RgbOf(int colour) {
  const Rgb& rgb = kVgaPalette[static_cast<std::size_t>(colour)];
  return std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
}

// The colour a cell shows: the palette's, or the terminal default for the
// show's grey on black.
bool ColourShows(int index, std::uint32_t rgb, int pcColour, int defaultColour) {
  // An index of -1 stands for the terminal's default and fits only the default colour passed in;
  // -2 means the RGB value counts. Any other index fails, even if it would look the same.
  return index == -1 ? pcColour == defaultColour : index == -2 && rgb == RgbOf(pcColour);
}

TEST(ShowRecord, ReplayedThroughATerminalItShowsTheShowsScreenAtEveryFrame) {
  const ShowRecording recording = RecordShow(BundledPicture(), kEvening);
  std::string header;
  const std::vector<CastEvent> events = ReadEvents(MakeAsciicast({}, recording.terminal), header);
  testing::VtermScreen terminal(25, 80);
  std::size_t fed = 0;
  ASSERT_GT(recording.frames.size(), 20u) << "the figures dance";
  for (std::size_t f = 0; f < recording.frames.size(); f++) {
    const SimulatedDisplay::Frame& frame = recording.frames[f];
    if (f + 1 < recording.frames.size() &&
        recording.frames[f + 1].timeNanoseconds == frame.timeNanoseconds) {
      continue;  // the screen as it stands once that moment's writes are done
    }
    const double seconds = static_cast<double>(frame.timeNanoseconds) / 1e9;
    // `fed` carries over from frame to frame, so each event is fed once and in order. The 100 ns
    // of slack admit an event whose time, read back from decimal text, comes out a hair above the
    // frame's.
    while (fed < events.size() && events[fed].seconds <= seconds + 1e-7) {
      terminal.Feed(events[fed++].data);
    }
    int wrong = 0;
    // Stops after three wrong cells, so that a screen gone astray doesn't report every cell.
    for (int row = 1; row <= kScreenRows && wrong < 3; row++) {
      for (int column = 1; column <= kScreenColumns && wrong < 3; column++) {
        const Cell& cell = frame.cells[static_cast<std::size_t>(CellIndex(row, column))];
        const testing::SeenCell seen = terminal.At(row, column);
        // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
        // blinking in bit 7: 0x9E is colour 14 on colour 1, blinking.
        const bool same =
            seen.character == PcCharacterToUnicode(cell.character) &&
            ColourShows(seen.foreground, seen.foregroundRgb, cell.attribute & 0x0F, 7) &&
            ColourShows(seen.background, seen.backgroundRgb, cell.attribute >> 4 & 7, 0) &&
            seen.blink == ((cell.attribute & 0x80) != 0);
        if (!same) {
          wrong++;
          ADD_FAILURE() << "at " << seconds << " s, cell " << row << "," << column << ": U+"
                        << std::hex << static_cast<unsigned>(seen.character) << " for code "
                        << int{cell.character} << " attribute " << int{cell.attribute};
        }
      }
    }
    ASSERT_EQ(wrong, 0);
  }
}

// Characters outside ASCII and empty cells read as spaces, and trailing spaces are cut. In a blank
// row the search gives npos, and npos + 1 wraps to 0, so the text is empty.
std::string RowText(const testing::VtermScreen& terminal, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; column++) {
    const char32_t character = terminal.At(row, column).character;
    text += character < 0x80 && character != 0 ? static_cast<char>(character) : ' ';
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ShowRecord, ReplayedThroughATerminalAnErrorShowsItsReportAndPrompt) {
  const ShowRecording recording = RecordShow(MakeScreenImage(FigureInRowOne()), kEvening);
  testing::VtermScreen terminal(25, 80);
  // Fed in one go, as only the final screen is looked at.
  terminal.Feed(Concatenated(recording.terminal));
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; row++) {
    // Blank rows are dropped, so the test fixes the order of the three texts but not the rows they
    // stand in.
    if (const std::string text = RowText(terminal, row); !text.empty()) {
      rows.push_back(text);
    }
  }
  ASSERT_EQ(rows.size(), 3u) << "the figure's frame, the report and the prompt";
  // Offset 39 is column 40, where FigureInRowOne put its '<'. The rest of the row is compared too,
  // so nothing may stand to the right of the figure.
  EXPECT_EQ(rows[0].substr(39), "/") << "the figure's cell shows frame 1";
  EXPECT_TRUE(rows[1].starts_with("Illegal function call in module VELQUA   at address "))
      << rows[1];
  EXPECT_EQ(rows[2], "Hit any key to return to system");
}

}  // namespace
}  // namespace velqua
