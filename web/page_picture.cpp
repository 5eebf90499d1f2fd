#include "web/page_picture.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "kit/art/ansi_art_reader.h"
#include "kit/art/binary_text_reader.h"
#include "kit/art/xbin_reader.h"
#include "kit/picture/file_kind.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/screen_image_file.h"

namespace velqua {

namespace {

bool EndsWithBin(const std::string& name) {
  if (name.size() < 4) {
    return false;
  }
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".bin";
}

PagePicture Made(ByteString screenImage) {
  PagePicture picture;
  picture.screenImage = std::move(screenImage);
  return picture;
}

PagePicture Refused(std::string problem) {
  PagePicture picture;
  picture.problem = std::move(problem);
  return picture;
}

PagePicture WithWarnings(const std::string& name, PagePicture picture) {
  if (picture.problem.empty()) {
    picture.cells = LoadPicture(picture.screenImage).cells;
    picture.warnings = FigureWarnings(name, picture.cells);
  }
  return picture;
}

PagePicture ReadPicture(const std::string& name, ByteView file) {
  try {
    switch (KindOf(file)) {
      case FileKind::ScreenImage:
        return Made(ByteString(file));
      case FileKind::XBin:
        return Made(MakeScreenImage(ReadXBin(name, file).cells));
      case FileKind::BinaryText:
        return Made(MakeScreenImage(ReadBinaryText(file).cells));
      case FileKind::AnsiArt:
      case FileKind::Text:
        return Made(MakeScreenImage(ReadAnsiArt(file).cells));
      case FileKind::Other:
        // BIN has no header; without a SAUCE record only its name tells.
        if (EndsWithBin(name)) {
          return Made(MakeScreenImage(ReadBinaryText(file).cells));
        }
        break;
      case FileKind::Empty:
        break;
    }
    return Refused(name +
                   " is not a picture the show can play (a screen image file, ANSI art, "
                   "XBin or BIN): " +
                   DescribeKind(KindOf(file), file) + ".");
  } catch (const std::runtime_error& failure) {
    return Refused(std::string(failure.what()) + ".");
  }
}

}  // namespace

PagePicture ReadPagePicture(const std::string& name, ByteView file) {
  return WithWarnings(name, ReadPicture(name, file));
}

}  // namespace velqua
