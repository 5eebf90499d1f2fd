// What the browser edition's machine asks of the page it runs in: the time,
// a wait that hands the page's thread back to the browser, and the news the
// page draws and plays from. The only place that calls into JavaScript.
#pragma once

#include <cstdint>

namespace velqua::page {

// performance.now(), in nanoseconds.
std::int64_t NowNanoseconds();

// Returns to the browser's event loop for about the time (0: just once
// round), then carries on where it was: the whole call stack is unwound
// and rewound (ASYNCIFY). Keys and drawing happen meanwhile.
void Sleep(std::int64_t nanoseconds);

// The cells or the cursor changed: draw them at the next frame.
void ScreenChanged();

// The time base opened: tick 0 begins now.
void ToneOpened();
// From tick `tick` on, the square wave of `frequencyHz` sounds (0: silence).
void ToneChanged(std::int64_t tick, int frequencyHz);
// The ticks stopped: silence from tick `tick` on.
void ToneClosed(std::int64_t tick);

}  // namespace velqua::page
