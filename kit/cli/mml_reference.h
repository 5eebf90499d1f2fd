// The music language in brief, as `velqua-kit mml --help` and the README
// tell it: the commands the show's music player reads, their limits, and
// what each refusal means.
#pragma once

namespace velqua {

// One string built from adjacent literals, so each line needs its own \n, and the columns are
// lined up with blanks inside the quotes. Nothing here is read by the player: a changed limit or
// refusal has to be changed in this text by hand. The length formula, worked for the defaults:
// T120 and L4 give 96000 / (120 x 4) = 200 units, half a second, of which MN sounds 7/8, or 175
// units. The sample error has the shape the commands' ThrowRefusal builds, the reason first and
// the player's own error in brackets; T31 is refused at character 3, its last digit.
inline constexpr const char* kMusicReference =
    "The music language: a string of commands read from the left. Blanks and tabs\n"
    "may stand anywhere; lower-case letters read as capitals. The settings carry\n"
    "over from one string to the next.\n"
    "\n"
    "Notes and rests\n"
    "  A to G [#|+|-] [LEN] [.]  a note of the current octave; # or + sharp, - flat\n"
    "                            (no sharp on B or E, no flat on C or F); LEN 1-64,\n"
    "                            none or 0: the default length\n"
    "  N n [.]                   note number n, 1-84 (C of octave 0 to B of\n"
    "                            octave 6); 0 is a rest; \"N n;LEN\" gives a length\n"
    "  P n [.]                   a rest of length n, 1-64 (0 does nothing)\n"
    "  LEN                       1 whole, 2 half, 4 quarter, ... 64\n"
    "  .                         a dot adds half the length, each further dot half\n"
    "                            of what the one before added\n"
    "\n"
    "Settings (default first)\n"
    "  T n   tempo, 120: quarter notes a minute, 32-255\n"
    "  O n   octave, 4: 0-6 (O2 holds the A of 440 Hz)\n"
    "  < >   an octave down, up (they stop at 0 and 6)\n"
    "  L n   default length, 4: 1-64\n"
    "  MN    normal articulation: a note sounds 7/8 of its length (the default)\n"
    "  ML    legato: the whole length       MS  staccato: 3/4 of it\n"
    "  MF    foreground: the player waits for the music, but for its last note\n"
    "        (the default)\n"
    "  MB    background: the player queues the music and goes on\n"
    "  X, =  a variable reference (three bytes): the kit has no variables, so\n"
    "        these are always refused\n"
    "\n"
    "Numbers: digits after the command letter, with an optional run of + and -\n"
    "signs first and an optional \";\" after; at most five digits. A length counts\n"
    "as 96000 / (tempo x length) units of about 1/400 s.\n"
    "\n"
    "Errors: the player stops at the first command it refuses (`mml entries` lists\n"
    "the entries before it; render and play make nothing). The kit names the\n"
    "command and why, then the player's own error and where it stopped reading:\n"
    "  T31: tempo below 32 (Illegal function call, error 5, at character 3)\n"
    "  error 5, Illegal function call: no such command, a number missing or out\n"
    "           of range, a sharp or flat a note lacks, M with another letter\n"
    "  error 13, Type mismatch: X with no string, = with no number\n"
    "  error 7, Out of memory: substrings nested more than five deep\n";

}  // namespace velqua
