#include "kit/picture/picture_input.h"

#include <algorithm>
#include <cctype>

#include "kit/art/ansi_art_reader.h"
#include "kit/files/kit_files.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

bool IsScreenImage(const std::string& path, ByteView file) {
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return tail == ".SCR" ||
         (!file.empty() && static_cast<std::uint8_t>(file[0]) == kScreenImageKindMarker);
}

}  // namespace

ByteString ReadPictureForShow(const std::string& path, KitStreams& io) {
  ByteString file = ReadFileBytes(path);
  if (IsScreenImage(path, file)) {
    return file;
  }
  const AnsiArt art = ReadAnsiArt(file);
  std::vector<std::string> warnings;
  for (const ArtNote& note : art.notes) {
    warnings.push_back(path + ": offset " + std::to_string(note.offset) + ": " + note.text);
  }
  PrintWarnings(io, warnings);
  return MakeScreenImage(art.cells);
}

CellGrid LoadPictureForShow(const std::string& path, KitStreams& io) {
  const ByteString file = ReadPictureForShow(path, io);
  const PictureReport report = DescribePicture(path, file);  // a short header fails here
  const LoadedPicture picture = LoadPicture(file);
  if (picture.errorCode != 0) {
    PrintWarnings(io, report.warnings);
  }
  return picture.cells;
}

}  // namespace velqua
