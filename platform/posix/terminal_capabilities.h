// What the terminal can show, from the environment it runs in: the colour
// depth (VELQUA_COLOURS, COLORTERM, TERM) and whether text is UTF-8 (the
// locale).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/terminal/terminal_renderer.h"

namespace velqua {

// VELQUA_COLOURS=16|256|truecolor when set to one of those; otherwise
// direct colour for COLORTERM=truecolor|24bit or a TERM known to take it,
// the Linux console's own form for TERM=linux, 256 colours for a TERM that
// names them, and the 16 ANSI colours for the rest.
ColourMode ColourModeOf(Environment& environment);

// The TERM names of the terminals known to take direct colour whether or
// not COLORTERM reaches the program (besides any *-direct).
std::span<const std::string_view> DirectColourTerms();

// Whether to ask the terminal itself for direct colour: nothing above
// settled it (no VELQUA_COLOURS, no COLORTERM, a TERM that says nothing of
// it) and TERM names the xterm family, which answers the question or
// ignores it without a trace. xterm drops COLORTERM from its environment.
bool AskTerminalForDirectColour(Environment& environment);

// The question, written just before the cursor position query so that the
// answer is in by the time the position comes: a direct colour set, read
// back (DECRQSS of SGR), and the colours reset.
inline constexpr std::string_view kDirectColourQuery = "\x1b[38;2;170;85;0m\x1bP$qm\x1b\\\x1b[m";

// A reply that reads the question's colour back exactly: the terminal keeps
// direct colours as given.
bool RepliesShowDirectColour(const std::vector<std::string>& statusReplies);

// The character set of the user's locale is UTF-8 (LC_ALL, LC_CTYPE, LANG
// as setlocale reads them). The process's own locale is left as it was.
bool LocaleIsUtf8(Environment& environment);

}  // namespace velqua
