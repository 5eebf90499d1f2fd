#include "web/page_picture.h"

#include <stdexcept>

#include "kit/picture/picture_reading.h"

namespace velqua {

PagePicture ReadPagePicture(const std::string& name, ByteView file) {
  try {
    return {ReadPicture(name, file, PictureUse::AnyPicture).screenImage, {}};
  } catch (const PictureRefusal& refusal) {
    return {{},
            name +
                " is not a picture the show can play (a screen image file, ANSI art, "
                "XBin or BIN): " +
                refusal.why + "."};
  } catch (const std::runtime_error& failure) {
    return {{}, std::string(failure.what()) + "."};
  }
}

}  // namespace velqua
