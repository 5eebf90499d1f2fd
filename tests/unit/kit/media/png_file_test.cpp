// PNG files of rasters, read back with the format's own rules.
#include "kit/media/png_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/vga_palette.h"
#include "tests/unit/kit/media/sample_image.h"

namespace velqua {
namespace {

using testing::Sample;

// Takes a PNG file apart and compares it with the raster it was made from. Chunks walks the file
// after its signature, reading sizes and checksums with BigEndian and checking each checksum with
// zlib. The test then checks the header, the palette and the inflated pixel rows.
std::uint32_t BigEndian(const ByteString& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; i++) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

struct PngChunk {
  std::string type;
  ByteString data;
};

std::vector<PngChunk> Chunks(const ByteString& file) {
  std::vector<PngChunk> chunks;
  // Starts after the 8-byte signature. An empty chunk still takes 12 bytes: size, type and
  // checksum.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t size = BigEndian(file, at);
    // The checksum covers type and data but not the size field, so both are cut out together.
    const ByteString body = file.substr(at + 4, 4 + size);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    EXPECT_EQ(BigEndian(file, at + 8 + size), crc) << body.substr(0, 4);
    chunks.push_back({body.substr(0, 4), body.substr(4)});
    at += 12 + size;
  }
  return chunks;
}

TEST(PngFile, APaletteImageOfTheVgaColoursThatInflatesToThePixels) {
  const IndexedImage image = Sample(45, 7, 1);
  const ByteString file = MakePngFile(image);
  ASSERT_EQ(file.substr(0, 8), ByteString("\x89PNG\r\n\x1a\n", 8));
  const std::vector<PngChunk> chunks = Chunks(file);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(BigEndian(chunks[0].data, 0), 45u);
  EXPECT_EQ(BigEndian(chunks[0].data, 4), 7u);
  // Eight bits per pixel, colour type 3 for a palette, then zeros for compression, filter and
  // interlace methods.
  EXPECT_EQ(chunks[0].data.substr(8), ByteString("\x08\x03\0\0\0", 5));
  EXPECT_EQ(chunks[1].type, "PLTE");
  ASSERT_EQ(chunks[1].data.size(), 48u);
  for (std::size_t i = 0; i < 16; i++) {
    const Rgb colour{static_cast<std::uint8_t>(chunks[1].data[3 * i]),
                     static_cast<std::uint8_t>(chunks[1].data[3 * i + 1]),
                     static_cast<std::uint8_t>(chunks[1].data[3 * i + 2])};
    EXPECT_EQ(colour, kVgaPalette[i]) << i;
  }
  EXPECT_EQ(chunks[2].type, "IDAT");
  EXPECT_EQ(chunks[3].type, "IEND");
  // Each row is a filter byte and 45 pixels, so 46 bytes.
  std::vector<std::uint8_t> raw(46 * 7);
  // Goes in as the buffer's capacity and comes back as the inflated length, which must fill it
  // exactly.
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(chunks[2].data.data()),
                       static_cast<uLong>(chunks[2].data.size())),
            Z_OK);
  ASSERT_EQ(size, raw.size());
  for (int y = 0; y < 7; y++) {
    EXPECT_EQ(raw[static_cast<std::size_t>(y * 46)], 0) << "row " << y << " unfiltered";
    for (int x = 0; x < 45; x++) {
      // The 1 skips the row's filter byte: pixel (2, 1) is at 46 + 1 + 2 = 49.
      ASSERT_EQ(raw[static_cast<std::size_t>(y * 46 + 1 + x)], image.At(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace velqua
