// The studio's module (web/page/studio.js): the kit's code for a picture
// being made in the page. Its input is the picture's 4000 cell bytes (or,
// for studio_read_art, the bytes pasted or opened); each call hands its
// result through the session's buffer. A module of its own, so that the
// visitor's page never loads it.
#include <emscripten.h>

#include <optional>
#include <string>

#include "kit/art/ansi_art_reader.h"
#include "kit/art/ansi_art_writer.h"
#include "kit/art/sauce_record.h"
#include "kit/art/utf8_decoding.h"
#include "kit/media/asciicast_file.h"
#include "kit/media/gif_loop.h"
#include "kit/media/show_gif.h"
#include "kit/media/show_recording.h"
#include "kit/media/show_soundtrack.h"
#include "kit/music/wav_file.h"
#include "kit/picture/file_kind.h"
#include "kit/picture/picture_reading.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/screen_image_file.h"
#include "kit/raster/raster_timeline.h"
#include "kit/raster/text_raster.h"
#include "platform/terminal/pc_charset.h"
#include "platform/vga_palette.h"
#include "web/module_buffers.h"
#include "web/page_picture.h"

namespace velqua {
namespace {

constexpr std::size_t kCellBytes = 2 * kScreenCells;
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr int kLongestGifSeconds = 60;

struct StudioSession : ModuleBuffers {
  std::optional<ShowRecording> preview;  // the last show simulated for the preview
};

// Lives as long as the page, like main's locals.
StudioSession& TheStudio() {
  static StudioSession session;
  return session;
}

int Hand(std::string text) {
  return TheStudio().Hand(std::move(text));
}

// The input's cells: 4000 bytes, character and attribute pairs; what is
// missing stays blank grey on black.
CellGrid InputCells() {
  CellGrid cells;
  cells.fill(Cell{' ', 0x07});
  const ByteString& input = TheStudio().input;
  for (std::size_t i = 0; i < kScreenCells && 2 * i + 1 < input.size(); i++) {
    cells[i] =
        Cell{static_cast<std::uint8_t>(input[2 * i]), static_cast<std::uint8_t>(input[2 * i + 1])};
  }
  return cells;
}

ByteString CellBytes(const CellGrid& cells) {
  ByteString bytes;
  bytes.reserve(kCellBytes);
  for (const Cell& cell : cells) {
    bytes += static_cast<char>(cell.character);
    bytes += static_cast<char>(cell.attribute);
  }
  return bytes;
}

TimeOfDay TimeOfDayOf(double hundredths) {
  return TimeOfDayFromHundredths(static_cast<std::int64_t>(hundredths));
}

// An image as the canvas takes it: RGBA, a byte a channel.
int HandRgba(const IndexedImage& indexed) {
  std::string rgba(indexed.pixels.size() * 4, '\0');
  std::size_t at = 0;
  for (const std::uint8_t index : indexed.pixels) {
    const Rgb& colour = kVgaPalette[index & 0x0Fu];
    rgba[at++] = static_cast<char>(colour.red);
    rgba[at++] = static_cast<char>(colour.green);
    rgba[at++] = static_cast<char>(colour.blue);
    rgba[at++] = static_cast<char>(255);
  }
  return Hand(std::move(rgba));
}

// The page's UTF-8 in the PC set, as a SAUCE field holds it: a character
// the set lacks becomes "?".
std::string PcText(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto codePoint = TakeCodePoint(text);
    if (!codePoint) {
      text.remove_prefix(1);
      out += '?';
      continue;
    }
    const auto pc = UnicodeToPcCharacter(*codePoint);
    out += pc ? static_cast<char>(*pc) : '?';
  }
  return out;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// ANSI art read as `scr from-ans` reads it, with its warnings, in the
// order and words it prints them.
std::string FromAnsi(const std::string& name, ByteView input) {
  const PictureReading picture = ReadPicture(name, input, PictureUse::AnsiArt);
  std::vector<std::string> warnings = AllWarnings(picture);
  if (picture.artNotesNotListed > 0) {
    warnings.push_back(name + ": " + std::to_string(picture.artNotesNotListed) +
                       " more notes of the art, not listed");
  }
  return CellBytes(picture.loaded.cells) + Lines(warnings);
}

}  // namespace
}  // namespace velqua

using namespace velqua;

extern "C" {

// The input: cells, art pasted, a file.
VELQUA_BUFFER_EXPORTS(studio, TheStudio())

// The 256 glyphs of the PC set as the terminal edition draws them, UTF-8,
// one after the other.
EMSCRIPTEN_KEEPALIVE int studio_glyphs() {
  std::string text;
  for (int code = 0; code < 256; code++) {
    AppendUtf8(text, PcCharacterToUnicode(static_cast<std::uint8_t>(code)));
  }
  return Hand(std::move(text));
}

// The cells as the VGA shows them, 720 x 400 RGBA, blinking characters
// shown or not: the raster the show's page draws.
EMSCRIPTEN_KEEPALIVE int studio_raster(int charactersShown) {
  return HandRgba(RasterizeTextScreen(InputCells(), BlinkPhase{charactersShown != 0, false}));
}

// The whole show of the cells at the time of day, nobody pressing a key,
// simulated and kept for studio_preview_raster: its length in milliseconds.
EMSCRIPTEN_KEEPALIVE double studio_preview(double hundredths) {
  StudioSession& studio = TheStudio();
  studio.preview = RecordShow(MakeScreenImage(InputCells()), TimeOfDayOf(hundredths));
  return static_cast<double>(studio.preview->endNanoseconds) / 1e6;
}

// The screen of the show kept `milliseconds` into it, as the VGA shows it
// then (its blink and cursor), 720 x 400 RGBA; 0 when none is kept.
EMSCRIPTEN_KEEPALIVE int studio_preview_raster(double milliseconds) {
  const StudioSession& studio = TheStudio();
  if (!studio.preview) {
    return Hand({});
  }
  const auto nanoseconds = static_cast<std::int64_t>(milliseconds * 1e6);
  const SimulatedDisplay::Frame& frame = FrameAt(studio.preview->frames, nanoseconds);
  return HandRgba(RasterizeTextScreen(frame.cells, BlinkPhaseAt(nanoseconds), frame.cursor));
}

// What `scr info` says of the cells' screen image file named `name`: a
// line "F glyph row column" for each figure, "C" and the figures line of
// its report, "W" and each warning, fields parted by tabs.
EMSCRIPTEN_KEEPALIVE int studio_report(const char* name) {
  const CellGrid cells = InputCells();
  std::string text;
  for (const Figure& figure : FindFigures(cells)) {
    text += std::string("F\t") + figure.glyph + "\t" + std::to_string(figure.row) + "\t" +
            std::to_string(figure.column) + "\n";
  }
  const PictureReport report = DescribePicture(name, MakeScreenImage(cells));
  const std::size_t figures = report.text.find("  figures");
  text +=
      "C\t" + report.text.substr(figures + 2, report.text.find('\n', figures) - figures - 2) + "\n";
  for (const std::string& warning : report.warnings) {
    text += "W\t" + warning + "\n";
  }
  return Hand(std::move(text));
}

// The input, bytes pasted or a file named `name`, as the picture: 0 and
// its 4000 cell bytes followed by the kit's warnings, a line each (ANSI art
// and text as `scr from-ans` reads them and warns); 1 and why it is none.
EMSCRIPTEN_KEEPALIVE int studio_read_art(const char* name) {
  const ByteString& input = TheStudio().input;
  const FileKind kind = KindOf(ByteView(input));
  if (kind == FileKind::AnsiArt || kind == FileKind::Text || kind == FileKind::Empty) {
    try {
      Hand(FromAnsi(name, input));
      return 0;
    } catch (const std::runtime_error& failure) {
      Hand(std::string(failure.what()) + ".");
      return 1;
    }
  }
  const PagePicture picture = ReadPagePicture(name, input);
  if (!picture.problem.empty()) {
    Hand(picture.problem);
    return 1;
  }
  Hand(CellBytes(picture.cells) + Lines(picture.warnings));
  return 0;
}

// The screen image file of the cells: what `scr from-ans` writes.
EMSCRIPTEN_KEEPALIVE int studio_screen_image() {
  return Hand(MakeScreenImage(InputCells()));
}

// The cells as ANSI art: the PC set with a SAUCE record of the fields
// (UTF-8 text; `date` CCYYMMDD), or UTF-8 (utf8 != 0) with none. The
// cells a reader would act on are written as blanks.
EMSCRIPTEN_KEEPALIVE int studio_ansi(int utf8, const char* title, const char* author,
                                     const char* group, const char* date) {
  const CellGrid cells = InputCells();
  if (utf8 != 0) {
    return Hand(WriteAnsiArt(cells, ArtCharacters::Utf8).text);
  }
  const ByteString art = WriteAnsiArt(cells, ArtCharacters::PcCharacterSet).text;
  SauceRecord fields;
  fields.title = PcText(title);
  fields.author = PcText(author);
  fields.group = PcText(group);
  return Hand(art + MakeAnsiSauce(fields, date, art.size()));
}

// The whole show of the cells at the time of day, nobody pressing a key,
// as the kit records it: an asciicast (what = 0), its sound as WAV (1), or
// the GIF `show gif` makes of its first `seconds` (2).
EMSCRIPTEN_KEEPALIVE int studio_record(double hundredths, int what, int seconds) {
  const ShowRecording recording =
      RecordShow(MakeScreenImage(InputCells()), TimeOfDayOf(hundredths));
  if (what == 0) {
    return Hand(MakeAsciicast({80, 25, "velqua"}, recording.terminal));
  }
  if (what == 1) {
    return Hand(MakeWavFile(ShowSoundtrack(recording), 48000));
  }
  const int limitSeconds = std::clamp(seconds, 1, kLongestGifSeconds);
  const std::int64_t limit = std::min(recording.endNanoseconds, limitSeconds * kSecond);
  return Hand(MakeShowGif(recording, FindGifLoop(recording, limit), 1));
}

}  // extern "C"
