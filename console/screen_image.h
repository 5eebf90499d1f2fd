// Screen image files: a 7-byte header (kind marker, segment, offset,
// length) and a memory image put back at its recorded address.
#pragma once

#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"
#include "console/text_screen.h"
#include "platform/files.h"

namespace velqua {

class ScreenImage {
 public:
  ScreenImage(FileSystem& files, TextScreen& screen, Lifetime& lifetime);
  void LoadScreenImage(ByteView fileName,
                       std::source_location where = std::source_location::current());

 private:
  FileSystem& files_;
  TextScreen& screen_;
  Lifetime& lifetime_;
};

}  // namespace velqua
