/*
 * Turns the outcome of the kit's picture reader, a value or an exception, into one plain result
 * whose problem is empty exactly when the file was read.
 */
#include "web/page_picture.h"

#include <stdexcept>

#include "kit/picture/picture_reading.h"

namespace velqua {

PagePicture ReadPagePicture(const std::string& name, ByteView file) {
  PagePicture picture;
  try {
    // A throw here leaves the image, cells and warnings at their defaults.
    const PictureReading reading = ReadPicture(name, file, PictureUse::AnyPicture);
    picture.screenImage = reading.screenImage;
    picture.cells = reading.loaded.cells;
    picture.warnings = AllWarnings(reading);
  } catch (const PictureRefusal& refusal) {
    picture.problem = name +
                      " is not a picture the show can play (a screen image file, ANSI art, "
                      "XBin or BIN): " +
                      refusal.why + ".";
  } catch (const std::runtime_error& failure) {
    picture.problem = std::string(failure.what()) + ".";
  }
  return picture;
}

}  // namespace velqua
