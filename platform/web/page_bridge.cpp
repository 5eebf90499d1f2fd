#include "platform/web/page_bridge.h"

#include <emscripten.h>

// The page defines `Module.velqua` (web/page/velqua_page.js) before the
// show runs; these hand its news over as plain numbers.
EM_JS(void, velqua_js_screen_changed, (), { Module.velqua.screenChanged(); });
EM_JS(void, velqua_js_tone_opened, (), { Module.velqua.toneOpened(); });
EM_JS(void, velqua_js_tone_changed, (double tick, int hz),
      { Module.velqua.toneChanged(tick, hz); });
EM_JS(void, velqua_js_tone_closed, (double tick), { Module.velqua.toneClosed(tick); });
EM_ASYNC_JS(void, velqua_js_wait, (double milliseconds),
            { await Module.velqua.wait(milliseconds); });

namespace velqua::page {

std::int64_t NowNanoseconds() {
  return static_cast<std::int64_t>(emscripten_get_now() * 1e6);
}

void Sleep(std::int64_t nanoseconds) {
  velqua_js_wait(nanoseconds > 0 ? static_cast<double>(nanoseconds) / 1e6 : 0.0);
}

void ScreenChanged() {
  velqua_js_screen_changed();
}
void ToneOpened() {
  velqua_js_tone_opened();
}
// Tick numbers stay exact in a double for 2^53 ticks (some 490,000 years).
void ToneChanged(std::int64_t tick, int frequencyHz) {
  velqua_js_tone_changed(static_cast<double>(tick), frequencyHz);
}
void ToneClosed(std::int64_t tick) {
  velqua_js_tone_closed(static_cast<double>(tick));
}

}  // namespace velqua::page
