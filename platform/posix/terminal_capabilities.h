// What the terminal can show, from the environment it runs in: the colour
// depth (COLORTERM, TERM) and whether text is UTF-8 (the locale).
#pragma once

#include "platform/environment.h"
#include "platform/posix/terminal_renderer.h"

namespace velqua {

ColourMode ColourModeOf(Environment& environment);

// The character set of the user's locale is UTF-8 (LC_ALL, LC_CTYPE, LANG
// as setlocale reads them). The process's own locale is left as it was.
bool LocaleIsUtf8(Environment& environment);

}  // namespace velqua
