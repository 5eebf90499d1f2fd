/*
 * Turns the program's arguments into one CommandLine value and supplies the texts for help,
 * version and misuse. The arguments are read once from left to right, and the first that asks for
 * help or the version, or that cannot be accepted, settles the result; those after it are not
 * looked at. Nothing here prints or opens a file: RunVelqua acts on the request and does the
 * writing.
 */
#include "app/command_line.h"

namespace velqua {

namespace {

// The text begins right after the opening parenthesis, so the output has no blank first line, and
// its last line brings its own newline. A closing parenthesis directly followed by a double quote
// would end the literal early. The status 2 is written out by hand and has to stay equal to
// kUsageErrorStatus.
constexpr std::string_view kHelp =
    R"(Usage: velqua [PICTURE]
       velqua --help | --version

A logo show for the terminal. The picture, a screen image file of the PC's
80 x 25 colour text screen, is drawn in the terminal's top-left corner as
the terminal shows it now, a tune plays, and every "<" and ">" in the
picture is a small figure that dances when the show's random probe lands on
it. When the tune ends the show ends and the picture stays on the screen.

The picture is PICTURE; without it, VELQUA.SCR in the current directory,
and without that the installed picture (share/velqua/VELQUA.SCR beside the
program's bin or games folder, /usr/share/velqua/VELQUA.SCR for Debian's
package).

Keys:
  a key       ends the show: the screen is cleared and the program ends
              (Ctrl+C, Ctrl+Z and Ctrl+S are keys like the others). Not
              keys, as on the PC: Ctrl+Up/Down, Alt with a cursor key,
              characters outside the PC set (such as the euro sign)
After a run-time error its report stays on the screen; when input and
output are the terminal, "Hit any key to return to system" waits for a key.
Keys can also come from a redirected standard input; its end ends the show.

Exit status:
  0           the show ended: by a key, by the tune's end or at the end of
              redirected input
  1           the program could not start
  2           the command line was not understood
  other       the code of the run-time error reported (53: the picture
              file was not found, 5: a figure in the picture's top row)

Environment:
  VELQUA_COLOURS   16, 256 or truecolor: the colours to draw with, over
                   what COLORTERM and TERM suggest
  COLORTERM        truecolor or 24bit: the PC's exact colours
  TERM             names the terminal: the exact colours for xterm-kitty,
                   foot, foot-extra, alacritty, wezterm, contour,
                   xterm-ghostty and *-direct; the nearest of 256 fixed
                   colours for *256color; the 16 ANSI colours otherwise;
                   bold for the bright colours on linux. For xterm* with
                   no COLORTERM the terminal is asked too, and one that
                   keeps direct colour gets the exact ones
  LC_ALL, LC_CTYPE, LANG
                   a UTF-8 locale draws the PC's characters; any other
                   draws ASCII look-alikes
  SDL_AUDIODRIVER  SDL2's audio driver (pulseaudio, pipewire, alsa, dummy,
                   disk, ...); SDL2's other variables work too. Without a
                   sound device the show runs silently at the same pace.
  NO87             its text, when set, is shown at start

The display is the controlling terminal (/dev/tty): standard input and
output may be redirected. Run-time error reports go to standard output.
)";

bool IsOption(const std::string& argument) {
  // A lone "-" is too short to be an option, so it is taken as a picture's name.
  return argument.size() > 1 && argument.front() == '-';
}

CommandLine UsageError(std::string problem) {
  return CommandLine{Request::UsageError, std::nullopt, std::move(problem)};
}

}  // namespace

// The order of the arguments matters: "--bad --help" is a usage error, while "--help --bad" shows
// the help.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    // Just the first "--" is swallowed. After it the option tests are skipped, so "-- --help"
    // names a picture "--help", and a second "--" is a picture's name too.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      return CommandLine{Request::Help, std::nullopt, {}};
    } else if (!optionsEnded && argument == "--version") {
      return CommandLine{Request::Version, std::nullopt, {}};
    } else if (!optionsEnded && IsOption(argument)) {
      return UsageError("unknown option '" + argument + "'");
    } else if (line.picture) {
      // Tested before the empty name, so an empty second argument is reported as one picture too
      // many.
      return UsageError("one picture at the most, not also '" + argument + "'");
    } else if (argument.empty()) {
      return UsageError("the picture's name is empty");
    } else {
      line.picture = argument;
    }
  }
  // With no arguments, or just "--", this is still a Show request, with no picture set.
  return line;
}

std::string_view HelpText() {
  return kHelp;
}

std::string VersionText() {
  return std::string("velqua ") + VELQUA_VERSION + "\n";
}

// Meant for a line whose request is UsageError; the other requests leave problem empty.
std::string UsageErrorText(const CommandLine& line) {
  return "velqua: " + line.problem + "\nUsage: velqua [PICTURE]   (velqua --help tells more)\n";
}

}  // namespace velqua
