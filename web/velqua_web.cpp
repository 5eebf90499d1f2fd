// The browser edition's show: the entry points the page (web/page/*.js)
// calls through the module's exports. The page owns one session: the
// machine the show runs on and the buffers the page reads its results
// from. The kit's work (pictures of other kinds, recordings) is a module
// of its own (kit_web.cpp), loaded when it is wanted.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "kit/raster/text_raster.h"
#include "platform/terminal/pc_charset.h"
#include "platform/terminal/pc_key_codes.h"
#include "platform/vga_palette.h"
#include "platform/web/web_machine.h"
#include "show/show.h"
#include "stage/stage.h"
#include "web/screen_damage.h"

namespace velqua {
namespace {

struct Session {
  WebMachine machine;
  std::vector<std::uint8_t> rgba =
      std::vector<std::uint8_t>(std::size_t{kScreenWidthPixels} * kScreenHeightPixels * 4);
  std::string result;  // the last text or file handed to the page
  DrawnScreen drawn;   // what the canvas shows
};

// The process frame of the page: lives as long as the page, like main's
// locals in the terminal edition.
Session& TheSession() {
  static Session session;
  return session;
}

ByteString& Picture() {
  return TheSession().machine.files.files[std::string(kPictureFileName)];
}

const char* Hand(std::string text) {
  TheSession().result = std::move(text);
  return TheSession().result.data();
}

BlinkPhase PhaseAt(double elapsedMilliseconds) {
  return BlinkPhaseAt(static_cast<std::int64_t>(elapsedMilliseconds * 1e6));
}

DrawnScreen OnScreen(double elapsedMilliseconds) {
  const WebDisplay& display = TheSession().machine.display;
  return DrawnScreen{display.shown, PhaseAt(elapsedMilliseconds), display.cursor};
}

// The rectangle packed for the page: top, left, bottom, right, a byte each.
int Packed(const CellRect& rect) {
  return rect.top | rect.left << 8 | rect.bottom << 16 | rect.right << 24;
}

// A duration in milliseconds to the microsecond, in whole-number arithmetic:
// formatting a double would link printf's floating-point code, some 5 KB of
// the page's download for this one report.
std::string Milliseconds(std::int64_t nanoseconds) {
  const bool negative = nanoseconds < 0;
  const std::uint64_t magnitude = negative
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(nanoseconds)
                                      : static_cast<std::uint64_t>(nanoseconds);
  const std::uint64_t microseconds = (magnitude + 500) / 1000;
  const std::string fraction = std::to_string(microseconds % 1000);
  return (negative ? "-" : "") + std::to_string(microseconds / 1000) + "." +
         std::string(3 - fraction.size(), '0') + fraction;
}

// The canvas's pixels of the cells in `rect`, from the raster of the screen.
void Rasterize(const DrawnScreen& screen, const CellRect& rect) {
  const IndexedImage indexed = RasterizeTextScreen(screen.cells, screen.phase, screen.cursor);
  const int left = (rect.left - 1) * kCellWidthPixels;
  const int right = rect.right * kCellWidthPixels;
  for (int y = (rect.top - 1) * kCellHeightPixels; y < rect.bottom * kCellHeightPixels; ++y) {
    const auto row = static_cast<std::size_t>(y) * kScreenWidthPixels;
    std::uint8_t* out = TheSession().rgba.data() + (row + static_cast<std::size_t>(left)) * 4;
    for (int x = left; x < right; ++x) {
      const Rgb& colour = kVgaPalette[indexed.pixels[row + static_cast<std::size_t>(x)] & 0x0Fu];
      out[0] = colour.red;
      out[1] = colour.green;
      out[2] = colour.blue;
      out[3] = 255;
      out += 4;
    }
  }
}

}  // namespace
}  // namespace velqua

using namespace velqua;

extern "C" {

// The picture the next show plays: a screen image file.
EMSCRIPTEN_KEEPALIVE void velqua_set_picture(const char* bytes, int length) {
  Picture().assign(bytes, static_cast<std::size_t>(length));
}

// Plays the show on the page's machine to its end and returns its exit
// status. `hundredths`: the time of day since midnight that seeds the probes.
EMSCRIPTEN_KEEPALIVE int velqua_run(double hundredths) {
  WebMachine& machine = TheSession().machine;
  machine.display.Reset();
  machine.keyboard.Forget();
  machine.streams.output.clear();
  machine.clock.SetTimeOfDay(static_cast<std::int64_t>(hundredths));
  Stage stage(machine.MakePlatform());
  return stage.PlayShow();
}

// A key of the page: a character (`code`, a Unicode code point, 0 for
// none) or one of the named keys (`named`, NamedKey's order, -1 for none),
// with the modifier bits of pc_key_codes.h. 0 when the PC has no such key.
EMSCRIPTEN_KEEPALIVE int velqua_key(int code, int named, int modifiers) {
  const auto bits = static_cast<unsigned>(modifiers);
  std::optional<PcKey> key;
  if (named >= 0 && named <= static_cast<int>(NamedKey::Tab)) {
    key = NamedPcKey(static_cast<NamedKey>(named), bits);
  } else if (code > 0 && code < 0x80 && (bits & kAlt) != 0) {
    key = AltPcKey(static_cast<std::uint8_t>(code));
  } else if (code > 0 && code < 0x80 && (bits & kCtrl) != 0) {
    key = CtrlPcKey(static_cast<std::uint8_t>(code));
  } else if (code > 0) {
    if (const auto pc = UnicodeToPcCharacter(static_cast<char32_t>(code))) {
      key = CharacterPcKey(*pc);
    }
  }
  if (key) {
    TheSession().machine.keyboard.Press(*key);
  }
  return key ? 1 : 0;
}

// The screen as the VGA shows it `elapsedMilliseconds` into the show (the
// blink counter's phase), drawn into 720 x 400 RGBA pixels (velqua_pixels)
// when it shows differently from the last drawing, or `whole`: the cells
// that changed, packed (top | left << 8 | bottom << 16 | right << 24, rows
// and columns from 1), 0 when none did.
EMSCRIPTEN_KEEPALIVE int velqua_draw(double elapsedMilliseconds, int whole) {
  Session& session = TheSession();
  const DrawnScreen now = OnScreen(elapsedMilliseconds);
  CellRect changed = ChangedCells(session.drawn, now);
  if (whole != 0) {
    changed = CellRect{1, 1, kScreenRows, kScreenColumns};
  }
  if (!changed.empty()) {
    Rasterize(now, changed);
    session.drawn = now;
  }
  return Packed(changed);
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* velqua_pixels() {
  return TheSession().rgba.data();
}

// Milliseconds into the show at which the blink phase next turns, or -1
// when nothing on the screen blinks.
EMSCRIPTEN_KEEPALIVE double velqua_next_blink(double elapsedMilliseconds) {
  if (!AnythingBlinks(OnScreen(elapsedMilliseconds))) {
    return -1;
  }
  // The cursor's blink turns twice as often as the characters': with no
  // cursor shown, the next turn that shows is the characters'.
  const auto at = static_cast<std::int64_t>(elapsedMilliseconds * 1e6);
  std::int64_t next = NextBlinkChange(at);
  if (!TheSession().machine.display.cursor.visible &&
      BlinkPhaseAt(next).charactersShown == BlinkPhaseAt(at).charactersShown) {
    next = NextBlinkChange(next);
  }
  return static_cast<double>(next) / 1e6;
}

// The screen as the show's loader will leave it (4000 bytes, character
// and attribute pairs), shown before the show starts.
EMSCRIPTEN_KEEPALIVE void velqua_show_cells(const std::uint8_t* cells) {
  WebDisplay& display = TheSession().machine.display;
  display.Reset();
  for (std::size_t i = 0; i < display.shown.size(); ++i) {
    display.shown[i] = Cell{cells[2 * i], cells[2 * i + 1]};
  }
}

// The screen's 25 rows as UTF-8 text, one line a row, the glyphs the
// terminal edition draws.
EMSCRIPTEN_KEEPALIVE const char* velqua_screen_text() {
  const CellGrid& cells = TheSession().machine.display.shown;
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      AppendUtf8(text, PcCharacterToUnicode(
                           cells[static_cast<std::size_t>(CellIndex(row, column))].character));
    }
    text += '\n';
  }
  return Hand(std::move(text));
}

// The cells as the display memory holds them: 4000 bytes, character and
// attribute pairs row by row.
static_assert(sizeof(CellGrid) == 2 * kScreenCells);
EMSCRIPTEN_KEEPALIVE const Cell* velqua_cells() {
  return TheSession().machine.display.shown.data();
}

// What the last show wrote to standard output (its error report).
EMSCRIPTEN_KEEPALIVE const char* velqua_show_output() {
  return Hand(TheSession().machine.streams.output);
}

// The blink counter's phase `elapsedMilliseconds` into the show: bit 0
// characters shown, bit 1 the cursor shown. The page draws again when it
// changes.
EMSCRIPTEN_KEEPALIVE int velqua_blink_phase(double elapsedMilliseconds) {
  const BlinkPhase phase = PhaseAt(elapsedMilliseconds);
  return (phase.charactersShown ? 1 : 0) | (phase.cursorShown ? 2 : 0);
}

EMSCRIPTEN_KEEPALIVE int velqua_result_length() {
  return static_cast<int>(TheSession().result.size());
}

// Tick lateness of the shows so far: ticks, median, p99 and maximum in ms.
EMSCRIPTEN_KEEPALIVE const char* velqua_tick_lateness() {
  const TickLateness& late = TheSession().machine.time.lateness();
  return Hand("{\"ticks\":" + std::to_string(late.ticks) +
              ",\"medianMs\":" + Milliseconds(late.QuantileNanoseconds(0.5)) +
              ",\"p99Ms\":" + Milliseconds(late.QuantileNanoseconds(0.99)) +
              ",\"maxMs\":" + Milliseconds(late.maximumNanoseconds) + "}");
}

}  // extern "C"
