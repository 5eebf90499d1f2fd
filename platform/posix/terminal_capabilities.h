// What the terminal can show, from the environment it runs in: the colour
// depth (VELQUA_COLOURS, COLORTERM, TERM) and whether text is UTF-8 (the
// locale).
#pragma once

#include "platform/environment.h"
#include "platform/terminal/terminal_renderer.h"

namespace velqua {

// VELQUA_COLOURS=16|256|truecolor when set to one of those; otherwise
// direct colour for COLORTERM=truecolor|24bit or a TERM known to take it,
// the Linux console's own form for TERM=linux, 256 colours for a TERM that
// names them, and the 16 ANSI colours for the rest.
ColourMode ColourModeOf(Environment& environment);

// The character set of the user's locale is UTF-8 (LC_ALL, LC_CTYPE, LANG
// as setlocale reads them). The process's own locale is left as it was.
bool LocaleIsUtf8(Environment& environment);

}  // namespace velqua
