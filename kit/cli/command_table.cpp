/*
 * Holds velqua-kit's commands as constant data, each row joining a command's words and help to its
 * operand limits, its options and the function that runs it. KitCommands hands out the rows that
 * this build compiled in. The rows inside the #if blocks have a counterpart in kLeftOut, which is
 * compiled in every build and carries a message where the row is absent; LeftOutBecause and
 * LeftOutCommandNames answer from it. The two tables are kept in step by hand: a command moved
 * into or out of an #if block needs its kLeftOut entry changed as well. Nothing here is modified
 * at run time, so the functions can be called in any order.
 */
#include "kit/cli/command_table.h"

#include "kit/cli/kit_commands.h"

namespace velqua {

namespace {

// The largest value of std::size_t, used as the upper operand limit of the three mml commands: no
// count of operands can exceed it, so a plain comparison with the limit needs no special case. In
// a row the two numbers after the help text are the minimum and the maximum, so `1, kAny` asks for
// at least one music string, while `2, 2` asks for exactly two operands. The two strings after
// them are the flags and the options with a value; they are told apart by position alone, so
// swapping them would still compile.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);

// The order is that of the overview. The picture and video commands are in
// a build that has their libraries (kit/cli/CMakeLists.txt says which);
// kLeftOut below names what another build needs for them.
constexpr CommandSpec kCommands[] = {
    {"scr", "from-ans", "IN.ans OUT.SCR", "ANSI art to a screen image file",
     "Reads ANSI art as art editors save it (PC character set, ECMA-48 colour and\n"
     "cursor sequences, a SAUCE record with its iCE-colour flag) and writes the\n"
     "80 x 25 colour text screen as a screen image file (B800h:0000h, 4000 bytes).\n"
     "Rows beyond 25 are cut off. A bright background (SGR 100-107, or blink in\n"
     "iCE-colour art) is stored as bit 7 of the attribute, as the PC's display\n"
     "memory holds it; the show draws that bit as blink. Warnings go to standard\n"
     "error. SGR 38/48 with 5;N (256 colours) or 2;R;G;B (truecolour) take the\n"
     "nearest of the 16 PC colours, with one warning for the file.\n"
     "The characters are the PC character set (code page 437) or UTF-8 with the\n"
     "PC glyphs, as `scr to-ans --utf8` and terminals write them: art whose bytes\n"
     "above 127 all form UTF-8 is read as UTF-8; --utf8 or --cp437 says which.\n"
     "Art of the PC (a SAUCE record, CR LF line ends, bytes of the PC set) moves\n"
     "to the next row at once after column 80, as its editors and ansilove do;\n"
     "art for terminals (UTF-8, ASCII with LF) waits for the next character.\n"
     "OUT.SCR may be - for standard output (see Outputs in `velqua-kit --help`;\n"
     "--force writes to a terminal).\n\n"
     "Examples:\n  velqua-kit scr from-ans logo.ans VELQUA.SCR\n"
     "  velqua-kit scr to-ans VELQUA.SCR --utf8 | velqua-kit scr from-ans - COPY.SCR\n",
     2, 2, "--force --utf8 --cp437", "", RunScrFromAns},
    {"scr", "from-xbin", "IN.XB OUT.SCR", "XBin art to a screen image file",
     "Reads an XBin file (plain or compressed) and writes its top-left 80 x 25\n"
     "cells as a screen image file. A palette of its own is brought down to the\n"
     "nearest of the 16 PC colours; a font of its own is noted and not used, as\n"
     "the show draws the PC's characters. iCE colours (a bright background) are\n"
     "stored as bit 7, which the show draws as blink. Warnings go to standard\n"
     "error. OUT.SCR may be - for standard output (--force writes to a terminal).\n\n"
     "Example:\n  velqua-kit scr from-xbin logo.xb VELQUA.SCR\n",
     2, 2, "--force", "", RunScrFromXBin},
    {"scr", "from-bin", "IN.BIN OUT.SCR [--width N]",
     "BIN (raw character and attribute pairs) to a screen image file",
     "Reads a BIN file, display memory as it stands: character and attribute\n"
     "pairs, 160 columns a row unless a SAUCE record (BinaryText) gives the\n"
     "width, with its iCE-colour flag; --width N (1-510) gives the width, before\n"
     "the SAUCE record's. Its top-left 80 x 25 cells become a screen image file;\n"
     "cutting off anything but blanks is a warning. OUT.SCR may be - for\n"
     "standard output (--force writes to a terminal).\n\n"
     "Examples:\n  velqua-kit scr from-bin logo.bin VELQUA.SCR\n"
     "  velqua-kit scr from-bin screen.bin VELQUA.SCR --width 80   # 4000 bytes, 80 x 25\n",
     2, 2, "--force", "--width", RunScrFromBin},
    {"scr", "from-text", "TEXT COLOURS OUT.SCR",
     "picture source (text and colours) to a screen image file",
     "Builds a screen image file from the readable source form of the bundled\n"
     "picture: TEXT, a grid of the picture's characters in UTF-8 with the PC\n"
     "glyphs, and COLOURS, a grid of the same shape giving each cell's colours.\n"
     "OUT.SCR may be - for standard output (--force writes to a terminal).\n\n"
     "Example:\n  velqua-kit scr from-text assets/velqua.txt assets/velqua.colours VELQUA.SCR\n",
     3, 3, "--force", "", RunScrFromText},
    {"scr", "to-ans", "IN.SCR [--utf8] [--force]",
     "a screen image file as ANSI art on standard output",
     "Writes the picture, as the show's loader puts it on the screen, as ANSI art:\n"
     "in the PC character set, which `scr from-ans` reads back into the same file;\n"
     "with --utf8 in UTF-8 with the PC glyphs, for a terminal. Characters that\n"
     "ANSI readers act on (9 tab, 10, 13, 26 end of file, 27 escape) cannot be\n"
     "carried in the PC character set: they are written as blanks, with a warning.\n"
     "The PC character set holds bytes that a terminal takes as controls: it goes\n"
     "to a terminal only with --force.\n\n"
     "Examples:\n  velqua-kit scr to-ans VELQUA.SCR > logo.ans\n"
     "  velqua-kit scr to-ans VELQUA.SCR --utf8\n",
     1, 1, "--utf8 --force", "", RunScrToAns},
    {"scr", "show", "IN.SCR", "draw a screen image file on this terminal as the show does",
     "Draws the picture on this terminal through the show's own display and\n"
     "loader, as the show puts it there, and returns to the prompt below it. As\n"
     "in the show, with the terminal's cursor on row 25 or below the picture is\n"
     "first scrolled up one row: clear the terminal first to see it whole.\n\n"
     "Example:\n  clear; velqua-kit scr show VELQUA.SCR\n",
     1, 1, "", "", RunScrShow},
    {"scr", "info", "IN.SCR",
     "the header, the cells covered and the figures of a screen image file",
     "Tells the header fields of a screen image file, which cells of the 80 x 25\n"
     "text screen its data covers, and the figures the show animates (every \"<\"\n"
     "and \">\" in rows 1 to 24) with their positions. Warns about a figure in\n"
     "row 1 (the show ends with error 5 when it animates it), about data that is\n"
     "short and about data that lands off the screen.\n\n"
     "Example:\n  velqua-kit scr info VELQUA.SCR\n",
     1, 1, "", "", RunScrInfo},
    {"mml", "entries", "STRING...",
     "the note-queue entries the music player makes of music strings",
     "Plays the music strings one after the other through the show's music\n"
     "player, starting from its defaults (tempo 120, octave 4, length 4, normal\n"
     "articulation, foreground) and carrying the settings over, and prints every\n"
     "entry of the note queue: `Note TICKS HZ` for a tone or rest (HZ 0) and\n"
     "`Gap TICKS 0` for the silence after a tone. A tick is 2048/1193180 s.\n"
     "A string the player refuses ends the command with the player's error and\n"
     "the character where reading stopped (status 1); the entries queued before\n"
     "the refused command are listed all the same.\n\n"
     "Example:\n  velqua-kit mml entries T100 C16 \"L8 O2 A B\"\n",
     1, kAny, "", "", RunMmlEntries},
    {"mml", "render", "-o OUT.wav STRING...", "music strings rendered to a WAV file",
     "Renders the music of `mml entries` through the show's own band-limited\n"
     "square-wave synthesis, sample-exact on its tick time base, into a WAV file\n"
     "of 48000 Hz mono 16-bit PCM, written as it is made (at most 12 h 25 min).\n"
     "-o - writes to standard output (--force writes to a terminal).\n\n"
     "Examples:\n  velqua-kit mml render -o scale.wav \"T150 L8 O3 CDEFGAB>C\"\n"
     "  velqua-kit mml render -o - \"L8 CDEFGAB\" | aplay\n",
     1, kAny, "--force", "-o", RunMmlRender},
    {"mml", "play", "STRING...", "music strings played on the sound device",
     "Plays the music of `mml entries` on the sound device, as the show plays its\n"
     "tune: the same tone output (SDL2's audio), the same square wave and timing.\n"
     "The strings are read in full first: a refused one plays nothing. Ctrl+C\n"
     "stops the sound at once (status 130). With no sound device to open, the\n"
     "command says so and ends with status 1; SDL_AUDIODRIVER picks SDL's driver.\n"
     "`velqua-kit mml --help` is a reference of the music language.\n\n"
     "Examples:\n  velqua-kit mml play \"T150 L8 O3 CDEFGAB>C\"\n"
     "  velqua-kit mml play MB T100 \"L16 ML O2 A B > C D E\"\n",
     1, kAny, "", "", RunMmlPlay},
    {"tune", "entries", "", "the note-queue entries of the show's tune",
     "Runs the show on a machine of its own, with nobody pressing a key and a\n"
     "picture without figures, and prints the entries of its tune as they sound,\n"
     "in the form of `mml entries`: \"MBT100\" and phrases 1 to 11, cut where the\n"
     "eleventh music event ends the show. That event comes as phrase 11's\n"
     "second note begins, so neither that note nor the closing half note sounds.\n\n"
     "Example:\n  velqua-kit tune entries\n",
     0, 0, "", "", RunTuneEntries},
    {"tune", "render", "-o OUT.wav", "the show's tune rendered to a WAV file",
     "Renders the tune of `tune entries` as the show plays it, cut where the show\n"
     "ends, into a WAV file of 48000 Hz mono 16-bit PCM. -o - writes to standard\n"
     "output (--force writes to a terminal).\n\n"
     "Example:\n  velqua-kit tune render -o tune.wav\n",
     0, 0, "--force", "-o", RunTuneRender},
    {"tune", "play", "", "the show's tune played on the sound device",
     "Plays the tune of `tune entries` on the sound device as the show plays it,\n"
     "cut where the show ends (some 24 s), without the show's picture. Ctrl+C\n"
     "stops it at once (status 130); with no sound device to open, the command\n"
     "says so and ends with status 1.\n\n"
     "Example:\n  velqua-kit tune play\n",
     0, 0, "", "", RunTunePlay},
#if VELQUA_KIT_PICTURES
    {"scr", "png", "IN OUT.png [--scale N]",
     "a picture as a PNG image, as the PC's screen shows it",
     "Draws the picture as the show's loader puts it on the screen, the way the\n"
     "PC's colour text mode shows it: 720 x 400 pixels, 9 x 16 a character in the\n"
     "PC font (the line-drawing characters C0h-DFh carried into the ninth\n"
     "column), in the exact VGA palette, blinking characters shown. IN is a\n"
     "screen image file, ANSI art, XBin or BIN (PICTURE FILES in velqua-kit(1)).\n"
     "--scale N (1-8) makes every pixel N x N.\n\n"
     "Examples:\n  velqua-kit scr png VELQUA.SCR velqua.png\n"
     "  velqua-kit scr png logo.ans logo.png --scale 2\n",
     2, 2, "", "--scale", RunScrPng},
    {"show", "record", "-o OUT.cast [--picture P] [--time HH:MM:SS.hh]",
     "a whole show as an asciinema recording",
     "Runs the whole show on a machine of its own in simulated time, with nobody\n"
     "pressing a key, and writes what it sends to an 80 x 25 terminal (UTF-8,\n"
     "the exact VGA palette as 24-bit colour), each write with its time, as an\n"
     "asciicast v2 file for `asciinema play` and the asciinema web player. A\n"
     "show that ends with a run-time error ends the recording with its report\n"
     "and the key prompt, which nobody answers.\n"
     "It takes milliseconds. P is the picture (a screen image file, ANSI art,\n"
     "XBin or BIN); without it, as for the show, VELQUA.SCR in this folder, else\n"
     "the installed picture. The time of day seeds the show's random probes, so\n"
     "the same P and --time give the same recording; without --time it is the\n"
     "time now, as for the show.\n\n"
     "Examples:\n  velqua-kit show record -o show.cast --picture assets/VELQUA.SCR --time "
     "21:30:00.00\n"
     "  asciinema play show.cast\n",
     0, 0, "", "-o --picture --time", RunShowRecord},
#if VELQUA_KIT_VIDEO
    {"show", "render", "-o OUT.webm|OUT.mp4 [--picture P] [--time ...] [--scale N]",
     "a whole show as a video with its tune",
     "Runs the show as `show record` does and writes it as a video with sound:\n"
     "WebM (VP9 and Opus) or MP4 (H.264 and AAC), by the name's ending. The\n"
     "pictures are those of `scr png` at every change of the screen (and of the\n"
     "blink), each from the millisecond (WebM) or hundredth of a second (MP4)\n"
     "of the show's clock it happened in; the sound is the tune as `tune\n"
     "render` renders it, on the same clock, up to where this show ends (a\n"
     "figure's dance can put that a little later); the end, the cursor given\n"
     "back under the picture, stays one second more.\n"
     "--scale N (1-4) makes the frames N times larger, sharper after the video's\n"
     "colour subsampling.\n\n"
     "Examples:\n  velqua-kit show render -o show.webm --picture assets/VELQUA.SCR\n"
     "  velqua-kit show render -o show.mp4 --time 21:30:00.00 --scale 2\n",
     0, 0, "", "-o --picture --time --scale", RunShowRender},
#endif
    {"show", "gif", "-o OUT.gif [--picture P] [--time ...] [--seconds S] [--scale N]",
     "the first seconds of a show as a silent looping GIF",
     "Runs the show as `show record` does and writes its first S seconds (1-60,\n"
     "8 when not given) as an animated GIF that loops for ever: the pictures of\n"
     "`scr png` with the dancing figures, for web pages and READMEs. The loop\n"
     "ends where the screen is last back as it began within those seconds, in\n"
     "the same phase of the blink, so that it joins without a jump. A dance\n"
     "leaves its two cells bright white on black: when the figure had another\n"
     "colour or the cell above it held something, the screen never comes back\n"
     "as it began. The loop is then the longest stretch of those seconds that\n"
     "ends as it starts, which begins later than the show; when there is none\n"
     "longer than half of them, the GIF is all of them, says so, and jumps\n"
     "where it begins again.\n\n"
     "Example:\n  velqua-kit show gif -o preview.gif --picture assets/VELQUA.SCR --time "
     "21:30:00.00\n",
     0, 0, "", "-o --picture --time --seconds --scale", RunShowGif},
#endif
};

// Stands for all four commands of kLeftOut when VELQUA_KIT_PICTURES is 0. That includes `show
// render`, even with VELQUA_KIT_VIDEO set, because its row sits inside the pictures block and
// video support alone does not bring it in. The adjacent literals join into one text without a
// line end, so each piece has to bring its own blank at the seam.
constexpr const char* kPicturesMissing =
    "this velqua-kit was built without pictures; install zlib1g-dev and console-data "
    "(for /usr/share/consolefonts/default8x16.psf.gz) and build it again";
// Reached by `show render` alone, and just in a build that has pictures but no video. Without
// pictures the other message is chosen first, as that is the need to be met before video can
// matter.
constexpr const char* kVideoMissing =
    "this velqua-kit was built without video support; install libavformat-dev "
    "libavcodec-dev libavutil-dev and build it again";

// A command a build without its libraries leaves out, with the message
// that says what to install for it (nothing when this build has it).
struct LeftOutCommand {
  // The first of the command's two words, spelled as in its kCommands row. LeftOutBecause compares
  // it character by character, so a different spelling here would leave the command without its
  // message.
  const char* group;
  // The second word. It is not unique by itself, since `render` also exists under mml and tune, so
  // a lookup for one command needs the group with it.
  const char* name;
  // Null marks a command that this build has. Both functions below skip such an entry, which lets
  // the table keep the same four entries in every build instead of repeating the #if blocks.
  const char* missing;
};

// With pictures but no video the four messages are null, null, kVideoMissing, null; without
// pictures all four are kPicturesMissing. The macros are used here as ordinary expressions, so
// both must be defined as numbers, 0 included: an #if takes an undefined name as 0, but here it
// would not compile. The entries follow the order of the rows in kCommands, and
// LeftOutCommandNames passes that order on, so a new entry belongs at the matching place.
constexpr LeftOutCommand kLeftOut[] = {
    {"scr", "png", VELQUA_KIT_PICTURES ? nullptr : kPicturesMissing},
    {"show", "record", VELQUA_KIT_PICTURES ? nullptr : kPicturesMissing},
    {"show", "render",
     !VELQUA_KIT_PICTURES ? kPicturesMissing : (VELQUA_KIT_VIDEO ? nullptr : kVideoMissing)},
    {"show", "gif", VELQUA_KIT_PICTURES ? nullptr : kPicturesMissing},
};

}  // namespace

// The span takes its length from the array, so it follows the #if blocks without a count to
// maintain: 13 rows in the smallest build, 16 with pictures, 17 with video as well. It points at
// the table itself, which lives as long as the program, so callers may keep the span and pointers
// into it. The rows of a group are not all adjacent: with pictures, `scr png` comes after the tune
// commands, so code that starts a new section whenever the group changes would meet scr twice.
std::span<const CommandSpec> KitCommands() {
  return kCommands;
}

// Walks kLeftOut from the front and returns the first message that fits. In a build with pictures
// but no video, ("show", "") passes over `show record`, whose message is null, and returns
// kVideoMissing from `show render`, although `show record` and `show gif` are there. A message for
// an empty name therefore means that some command of the group is left out, not that the whole
// group is. In the same build ("show", "gif") gives null.
const char* LeftOutBecause(std::string_view group, std::string_view name) {
  for (const LeftOutCommand& command : kLeftOut) {
    // The null test belongs inside the loop's condition: an entry this build has must not end the
    // search, as a later one of the same group may still carry a message. The comparisons go
    // through std::string_view and so compare the characters, not the pointers. The parentheses
    // keep the group test in force for an empty name too; without them any left-out entry with a
    // matching name would fit, whatever its group.
    if (command.missing != nullptr && group == command.group &&
        (name.empty() || name == command.name)) {
      // The message is a string literal, so the caller has nothing to free and may hold on to the
      // pointer. Stopping at the first fit loses nothing for an empty name: within one build all
      // the messages that are set are the same.
      return command.missing;
    }
  }
  // Null covers two cases that this function does not tell apart: a command that is in kCommands,
  // and words that belong to no command at all. A caller that needs the difference has to look
  // through KitCommands for it.
  return nullptr;
}

// The list has four names without pictures, the single name "show render" with pictures but no
// video, and none in a full build, so callers have to expect an empty list. It is built afresh on
// each call and belongs to the caller.
std::vector<std::string> LeftOutCommandNames() {
  std::vector<std::string> names;
  for (const LeftOutCommand& command : kLeftOut) {
    // The same null test as in LeftOutBecause, so a name listed here gets a message when its two
    // words are asked for there.
    if (command.missing != nullptr) {
      // The group is made a std::string first because two plain character pointers cannot be
      // joined with +. The single blank gives the words as they are typed after the program's
      // name, such as "scr png".
      names.push_back(std::string(command.group) + " " + command.name);
    }
  }
  return names;
}

}  // namespace velqua
