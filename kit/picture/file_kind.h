// What kind of picture file some bytes are: found by their content first
// and their name second, by one rule that every command and the web page
// follow, so that a command given the wrong kind says what it was given.
#pragma once

#include <string>

#include "console/byte_string.h"

namespace velqua {

enum class FileKind { Empty, ScreenImage, XBin, BinaryText, AnsiArt, Text, Other };

// How the kind was known: by a mark in the content, by the name, or only
// guessed from the bytes.
enum class KindEvidence { Mark, Name, Guess };

struct PictureKind {
  FileKind kind = FileKind::Empty;
  KindEvidence evidence = KindEvidence::Mark;
};

// In this order:
// - marks: nothing in it (empty); "XBIN" and 1Ah first (XBin); a SAUCE
//   record, whose data type tells BIN (5) and XBin (6) from character art
//   (ANSI art); the kind marker FDh first (a screen image file);
// - the name's end, any case: .SCR a screen image file (the show's loader
//   does not look at the marker), .BIN BIN, .XB XBin;
// - guesses: an ESC [ sequence (ANSI art); printable bytes and line ends,
//   UTF-8 or the PC set (text, read as ANSI art); anything else (other).
PictureKind KindOfPicture(const std::string& name, ByteView file);

// The kind by the content alone: KindOfPicture with no name.
FileKind KindOf(ByteView file);

// "it is empty", "it looks like ANSI art (`velqua-kit scr from-ans` reads
// it)", ...: what the file is, and the command that reads it.
std::string DescribeKind(FileKind kind, ByteView file);

// Throws KitFailure "NAME: not a screen image file: WHY" unless it is one.
void RequireScreenImage(const std::string& name, ByteView file);

}  // namespace velqua
