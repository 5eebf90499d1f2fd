// The kit's readers of art files against any bytes: ANSI art (found, PC set
// and UTF-8), XBin, BIN, and the explanation of a refused music string.
// None may crash, read out of bounds or loop; what they make is a screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/art/ansi_art_reader.h"
#include "kit/art/binary_text_reader.h"
#include "kit/art/xbin_reader.h"
#include "kit/kit_error.h"
#include "kit/music/refusal_explanation.h"
#include "kit/picture/file_kind.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const velqua::ByteView bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0: {
      const auto art = velqua::ReadAnsiArt(bytes, velqua::ArtEncoding::Detect);
      if (art.rows < 0 || art.brightBackgroundCells > velqua::kScreenCells) {
        std::abort();
      }
      break;
    }
    case 1:
      velqua::ReadAnsiArt(bytes, velqua::ArtEncoding::Utf8);
      break;
    case 2:
      try {
        velqua::ReadXBin("fuzz", velqua::ByteString("XBIN\x1a") + velqua::ByteString(bytes));
      } catch (const velqua::KitFailure&) {
        // a refusal is an answer
      }
      break;
    case 3:
      velqua::ReadBinaryText(bytes);
      velqua::DescribeKind(velqua::KindOf(bytes), bytes);
      break;
    default: {
      // Any place and error the player could name, in any string.
      const std::size_t position = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
      velqua::ExplainRefusal(bytes.substr(bytes.empty() ? 0 : 1),
                             velqua::MusicFailure{5 + 2 * (data[0] / 5 % 5), position, 0});
      break;
    }
  }
  return 0;
}
