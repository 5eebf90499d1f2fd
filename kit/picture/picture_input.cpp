/*
 * Reads a picture file and hands back screen image bytes. A file that already counts as a screen
 * image passes through untouched and without warnings; other input is read as ANSI art, converted,
 * and its notes become warnings.
 */
#include "kit/picture/picture_input.h"

#include <algorithm>
#include <cctype>

#include "kit/art/ansi_art_reader.h"
#include "kit/files/input_files.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

// The name alone is enough, whatever the content: "title.scr" ends in ".SCR" once upper-cased. The
// marker is looked at only when the name does not fit.
bool IsScreenImage(const std::string& path, ByteView file) {
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return tail == ".SCR" ||
         (!file.empty() && static_cast<std::uint8_t>(file[0]) == kScreenImageKindMarker);
}

}  // namespace

PictureForShow ReadPictureForShow(const std::string& path) {
  ByteString file = ReadFileBytes(path);
  if (IsScreenImage(path, file)) {
    return {std::move(file), {}};
  }
  const AnsiArt art = ReadAnsiArt(file);
  PictureForShow picture{MakeScreenImage(art.cells), {}, art.notesNotKept};
  for (const ArtNote& note : art.notes) {
    // Each warning carries the path and the offset of its note, so that it can be traced to a
    // place in the art.
    picture.warnings.push_back(path + ": offset " + std::to_string(note.offset) + ": " + note.text);
  }
  return picture;
}

}  // namespace velqua
