// The kit's work for the page, a module of its own so that the page loads
// it only when it is wanted: a visitor's file made into a screen image
// file, and the whole show simulated as the kit makes it (asciicast, WAV,
// and the plain text the tests compare with the native build's).
#include <emscripten.h>

#include <string>

#include "kit/media/asciicast_file.h"
#include "kit/media/show_recording.h"
#include "kit/media/show_soundtrack.h"
#include "kit/music/wav_file.h"
#include "show/show.h"
#include "web/module_buffers.h"
#include "web/page_picture.h"
#include "web/simulated_show.h"

namespace velqua {
namespace {

// The page's buffers, and what the last picture read left.
struct KitSession : ModuleBuffers {
  std::string warnings;  // of the last picture read, a line each
  CellGrid cells{};      // the last picture read, as the show's loader leaves the screen
};

// Lives as long as the page, like main's locals.
KitSession& TheKit() {
  static KitSession session;
  return session;
}

TimeOfDay TimeOfDayOf(double hundredths) {
  return TimeOfDayFromHundredths(static_cast<std::int64_t>(hundredths));
}

int Hand(std::string text) {
  return TheKit().Hand(std::move(text));
}

}  // namespace
}  // namespace velqua

using namespace velqua;

extern "C" {

// The input: a file, a picture.
VELQUA_BUFFER_EXPORTS(kit, TheKit())

// The input as a visitor's file named `name`: 0 and the screen image file
// made of it as the result, or 1 and what the page says about it.
EMSCRIPTEN_KEEPALIVE int kit_read_picture(const char* name) {
  const PagePicture picture = ReadPagePicture(name, TheKit().input);
  const bool ok = picture.problem.empty();
  TheKit().warnings.clear();
  TheKit().cells = picture.cells;
  for (const std::string& warning : picture.warnings) {
    TheKit().warnings += warning + "\n";
  }
  Hand(ok ? picture.screenImage : picture.problem);
  return ok ? 0 : 1;
}

// The last picture read as the show's loader leaves the screen: 4000
// bytes, character and attribute pairs.
static_assert(sizeof(CellGrid) == 2 * kScreenCells);
EMSCRIPTEN_KEEPALIVE const Cell* kit_picture_cells() {
  return TheKit().cells.data();
}

// The warnings of the last picture read, a line each; the result's length.
EMSCRIPTEN_KEEPALIVE int kit_picture_warnings() {
  return Hand(TheKit().warnings);
}

// The whole show of the input (a screen image file) at the time of day,
// nobody pressing a key, as the kit records it: an asciicast (what = 0) or
// its sound as WAV (what = 1). Returns the result's length.
EMSCRIPTEN_KEEPALIVE int kit_record(double hundredths, int what) {
  const ShowRecording recording = RecordShow(TheKit().input, TimeOfDayOf(hundredths));
  if (what == 0) {
    return Hand(MakeAsciicast({80, 25, "velqua"}, recording.terminal));
  }
  return Hand(MakeWavFile(ShowSoundtrack(recording), 48000));
}

// The simulated show of the input as text (web/simulated_show.h), a key
// at `keyMilliseconds` unless it is negative. Returns the result's length.
EMSCRIPTEN_KEEPALIVE int kit_simulate(double hundredths, double keyMilliseconds) {
  std::optional<std::int64_t> key;
  if (keyMilliseconds >= 0) {
    key = static_cast<std::int64_t>(keyMilliseconds * 1e6);
  }
  return Hand(SimulatedShowText(TheKit().input, TimeOfDayOf(hundredths), key));
}

}  // extern "C"
