// What kind of picture file some bytes are, found by their content: so that
// a command given the wrong kind says what it was given.
#pragma once

#include <string>

#include "console/byte_string.h"

namespace velqua {

enum class FileKind { Empty, ScreenImage, XBin, BinaryText, AnsiArt, Text, Other };

// A screen image file begins with its kind marker FDh; an XBin file with
// "XBIN" and 1Ah; BIN says so in a SAUCE record (data type 5); ANSI art has an ESC [ sequence or a
// SAUCE record; text is printable bytes and line ends (UTF-8 or the PC set) and nothing else.
FileKind KindOf(ByteView file);

// "it is empty", "it looks like ANSI art (`velqua-kit scr from-ans` reads
// it)", ...: why it is no screen image file.
std::string DescribeKind(FileKind kind, ByteView file);

// Throws KitFailure "NAME: not a screen image file: WHY" unless it is one.
void RequireScreenImage(const std::string& name, ByteView file);

}  // namespace velqua
