// The web page's picture reader, which is every kit command's (the kind by
// content and name, then the one reader for it), against any bytes under
// any of the names that change the kind. None may crash, read out of bounds
// or loop; each file is a picture or a reason, never both, and a picture
// made of art is the whole text screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/picture/file_kind.h"
#include "web/page_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  static const char* const kNames[] = {"PICTURE.SCR", "art.bin", "art.xb", "art.ans", "picture"};
  const std::string name = kNames[data[0] % 5];
  const velqua::ByteView file(reinterpret_cast<const char*>(data + 1), size - 1);
  const velqua::PagePicture picture = velqua::ReadPagePicture(name, file);
  if (picture.screenImage.empty() == picture.problem.empty()) {
    std::abort();
  }
  const bool asItIs = velqua::KindOfPicture(name, file).kind == velqua::FileKind::ScreenImage;
  if (!picture.screenImage.empty() && !asItIs && picture.screenImage.size() != 4007) {
    std::abort();
  }
  return 0;
}
