// GIF files of rasters, read back with the format's own rules.
#include "kit/media/gif_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/kit/media/gif_decoding.h"
#include "tests/unit/kit/media/sample_image.h"

namespace velqua {
namespace {

using testing::GifFramesShown;
using testing::GifLzwDecode;
using testing::Sample;

// Checks the GIF writer by decoding its output and by looking at exact bytes. GifLzwDecode
// reverses the LZW codes alone, while GifFramesShown rebuilds whole frames from a file, so an
// encoder that stores just the changed rectangle must still give back each full picture and its
// delay.
TEST(GifFile, LzwCodesDecodeToThePixels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;
  };
  // In the long run of one colour, codes refer to strings still being added to the table.
  std::vector<Case> cases = {{"one pixel", {7}}, {"a run", std::vector<std::uint8_t>(5000, 3)}};
  cases.push_back({"a screen's worth, through table clears", Sample(720, 40, 2).pixels});
  std::vector<std::uint8_t> ramp;
  for (int i = 0; i < 70000; i++) {
    ramp.push_back(static_cast<std::uint8_t>((i * 7 + i / 13) % 16));
  }
  cases.push_back({"long ramps", ramp});
  for (const Case& c : cases) {
    EXPECT_EQ(GifLzwDecode(GifLzwCodes(c.pixels)), c.pixels) << c.name;
  }
}

TEST(GifFile, LoopingFramesOfTheChangedRectangle) {
  IndexedImage first = Sample(30, 20, 3);
  IndexedImage second = first;
  second.pixels[static_cast<std::size_t>(5 * 30 + 7)] ^= 1;   // (7, 5)
  second.pixels[static_cast<std::size_t>(12 * 30 + 9)] ^= 1;  // (9, 12)
  const ByteString file = MakeGifFile({{first, 18}, {second, 25}});
  ASSERT_EQ(file.substr(0, 6), "GIF89a");
  EXPECT_EQ(static_cast<std::uint8_t>(file[10]), 0xF3) << "16 global colours";
  EXPECT_NE(file.find("NETSCAPE2.0\x03\x01\0\0", 0), ByteString::npos) << "loops for ever";
  EXPECT_EQ(file.back(), '\x3B');
  // The second frame: delay 25, at (7, 5), 3 x 8 pixels.
  const std::size_t control = file.rfind("\x21\xF9\x04\x04");
  ASSERT_NE(control, ByteString::npos);
  // The lengths are given because the expected bytes contain zeros. The delay 25 is 0x19; the
  // rectangle spans columns 7 to 9 and rows 5 to 12, hence 3 by 8.
  EXPECT_EQ(file.substr(control + 4, 2), ByteString("\x19\0", 2));
  EXPECT_EQ(file.substr(control + 8, 9), ByteString("\x2C\x07\0\x05\0\x03\0\x08\0", 9));
}

TEST(GifFile, EveryFrameShowsAsGivenWithItsDelay) {
  std::vector<GifFrame> frames;
  IndexedImage image = Sample(40, 30, 4);
  for (int i = 0; i < 5; i++) {
    frames.push_back({image, 10 + i});
    // Changed after the push, so each frame differs from the next. XOR with 5 or 9 keeps a colour
    // within 0 to 15.
    image.pixels[static_cast<std::size_t>(i * 97 % 1200)] ^= 5;
    image.pixels[static_cast<std::size_t>(i * 311 % 1200)] ^= 9;
  }
  frames.push_back({image, 7});  // unchanged from the one before
  // Has no changed pixel at all, yet must come back as a frame of its own, making seven.
  frames.push_back({image, 7});
  const std::vector<GifFrame> shown = GifFramesShown(MakeGifFile(frames));
  ASSERT_EQ(shown.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); i++) {
    EXPECT_EQ(shown[i].image, frames[i].image) << "frame " << i;
    EXPECT_EQ(shown[i].delayHundredths, frames[i].delayHundredths) << "frame " << i;
  }
}

}  // namespace
}  // namespace velqua
