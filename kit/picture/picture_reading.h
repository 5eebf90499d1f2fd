// A picture file read once: its kind (kit/picture/file_kind.h), the screen
// image file the show is given for it, what the show's loader leaves on the
// screen, its figures and every warning, in the kit's words. Every command
// that takes a picture and the web page read pictures here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/byte_string.h"
#include "kit/art/ansi_art_reader.h"
#include "kit/kit_error.h"
#include "kit/picture/file_kind.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

// What a command takes: any picture, a screen image file only, or the one
// kind of art a converter reads. A converter also reads a file whose kind
// was only guessed, and makes a blank picture of an empty one.
enum class PictureUse { AnyPicture, ScreenImage, AnsiArt, XBin, BinaryText };

struct ArtChoices {
  ArtEncoding encoding = ArtEncoding::Detect;  // ANSI art's characters
  std::optional<int> binWidth;                 // BIN's columns, before its SAUCE record's
};

// A file of a kind the command does not read: "NAME: not WHAT: WHY", where
// why names the command that reads it.
struct PictureRefusal : KitFailure {
  PictureRefusal(const std::string& name, const std::string& wanted, std::string reason);
  std::string why;
};

struct PictureReading {
  PictureKind kind;
  ByteString screenImage;  // the file itself, or made of the art
  LoadedPicture loaded;    // what the show's loader makes of screenImage
  std::vector<Figure> figures;
  // Each a line starting with the name.
  std::vector<std::string> artNotes;        // what of the art the screen does not hold
  std::size_t artNotesNotListed = 0;        // more of them, counted only
  std::vector<std::string> artWarnings;     // how the picture made differs from the art
  std::vector<std::string> loadWarnings;    // data cut short, bytes off the screen
  std::vector<std::string> figureWarnings;  // what the show will make of the figures
};

// Throws PictureRefusal, and KitFailure for art its reader refuses (an XBin
// file cut short). A screen image file shorter than its header is read
// (the show reports it): RequireHeader refuses it.
PictureReading ReadPicture(const std::string& name, ByteView file, PictureUse use,
                           const ArtChoices& choices = {});

// Every warning of the reading: the art's notes and warnings, the load's,
// the figures'. With artNotesNotListed more, counted only.
std::vector<std::string> AllWarnings(const PictureReading& picture);

// What `scr info` warns of: the load's warnings, then the figures'.
std::vector<std::string> ScreenWarnings(const PictureReading& picture);

// Throws KitFailure "NAME: offset 0: ... too short for the 7-byte header".
void RequireHeader(const std::string& name, const PictureReading& picture);

}  // namespace velqua
