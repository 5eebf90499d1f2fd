// Screen image files: a 7-byte header (kind marker, segment, offset,
// length) and a memory image put back at its recorded address.
#pragma once

#include <array>
#include <cstdint>
#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"
#include "console/text_screen.h"
#include "platform/files.h"

namespace velqua {

// The PC's colour display memory: 32 KB from physical address B8000h, of
// which the first 4000 bytes are the 80 x 25 text screen the display shows.
inline constexpr std::uint32_t kColourMemoryAddress = 0xB8000;
inline constexpr std::uint32_t kColourMemoryBytes = 0x8000;
inline constexpr std::uint32_t kTextScreenBytes = 4000;

class ScreenImage {
 public:
  ScreenImage(FileSystem& files, TextScreen& screen, Lifetime& lifetime);

  // Loads the file's bytes at its recorded address. Bytes on the text screen
  // go into the screen's cells, and they are on the display when this
  // returns, also when it fails; the rest of the colour display memory keeps
  // its bytes in a record of its own that nothing shows; bytes for any other
  // memory are dropped. Moves no cursor, changes no colour, and leaves a
  // pending scroll pending.
  // Errors: the file system's code when the open fails (53 when it gives
  // none); 54 for a header shorter than 7 bytes or data shorter than the
  // recorded length; a refused read gives the file system's code (54 when
  // it gives none). The file is closed before the error is raised.
  void LoadScreenImage(ByteView fileName,
                       std::source_location where = std::source_location::current());

  // A byte of the colour display memory beyond the text screen, by its
  // offset from B8000h (4000 to 32767).
  std::uint8_t OffScreenByte(std::uint32_t offset) const {
    return offScreen_.at(offset - kTextScreenBytes);
  }

 private:
  void Store(std::uint32_t address, std::uint8_t value);

  FileSystem& files_;
  TextScreen& screen_;
  Lifetime& lifetime_;
  std::array<std::uint8_t, kColourMemoryBytes - kTextScreenBytes> offScreen_{};
};

}  // namespace velqua
