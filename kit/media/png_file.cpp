/*
 * Builds a palette PNG in memory as a signature followed by four chunks. The header and the
 * compressed rows are each made as a plain byte string, then framed with a length and checksum by
 * one shared helper. The chunks must keep their order: the header comes first, the palette before
 * the pixels, the end marker last.
 */
#include "kit/media/png_file.h"

#include <zlib.h>

#include <stdexcept>

namespace velqua {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypePalette = 3;
constexpr std::uint8_t kFilterNone = 0;

void AppendBigEndian(ByteString& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>(value >> shift & 0xFFu);
  }
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// That is why the two are joined in body first. The type must be four characters.
void AppendChunk(ByteString& out, const char* type, const ByteString& data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  ByteString body = type;
  body += data;
  out += body;
  const auto* bytes = reinterpret_cast<const Bytef*>(body.data());
  AppendBigEndian(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(body.size()))));
}

ByteString Header(const IndexedImage& image) {
  ByteString header;
  AppendBigEndian(header, static_cast<std::uint32_t>(image.width));
  AppendBigEndian(header, static_cast<std::uint32_t>(image.height));
  header += static_cast<char>(kBitDepth);
  header += static_cast<char>(kColourTypePalette);
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
  return header;
}

// Palette rows compress best unfiltered: runs of one index.
ByteString CompressedRows(const IndexedImage& image) {
  const auto width = static_cast<std::size_t>(image.width);
  ByteString raw;
  raw.reserve((width + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; y++) {
    raw += static_cast<char>(kFilterNone);
    raw.append(
        reinterpret_cast<const char*>(image.pixels.data()) + static_cast<std::size_t>(y) * width,
        width);
  }
  // On entry size is the room in packed, enough for the worst case; compress2 sets it to the bytes
  // used, and the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  ByteString packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not compress the image");
  }
  packed.resize(size);
  return packed;
}

}  // namespace

ByteString MakePngFile(const IndexedImage& image) {
  ByteString file(kSignature, sizeof kSignature - 1);
  AppendChunk(file, "IHDR", Header(image));
  AppendChunk(file, "PLTE", PaletteTable());
  AppendChunk(file, "IDAT", CompressedRows(image));
  AppendChunk(file, "IEND", {});
  return file;
}

}  // namespace velqua
