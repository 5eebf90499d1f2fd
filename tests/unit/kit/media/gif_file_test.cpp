// GIF files of rasters, read back with the format's own rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/media/gif_file.h"
#include "tests/unit/kit/media/sample_image.h"

namespace velqua {
namespace {

using testing::Sample;

// GIF's LZW read back as a decoder does, widening and clearing its table.
std::vector<std::uint8_t> GifLzwDecode(const ByteString& codes) {
  std::vector<std::vector<std::uint8_t>> table;
  auto reset = [&table] {
    table.clear();
    for (int i = 0; i < 16; i++) {
      table.push_back({static_cast<std::uint8_t>(i)});
    }
    table.push_back({});
    table.push_back({});
  };
  reset();
  std::vector<std::uint8_t> out;
  std::size_t bit = 0;
  int width = 5;
  int previous = -1;
  for (;;) {
    int code = 0;
    for (int i = 0; i < width; i++, bit++) {
      if (bit / 8 >= codes.size()) {
        ADD_FAILURE() << "no end code";
        return out;
      }
      code |= (static_cast<std::uint8_t>(codes[bit / 8]) >> (bit % 8) & 1) << i;
    }
    if (code == 16) {
      reset();
      width = 5;
      previous = -1;
      continue;
    }
    if (code == 17) {
      return out;
    }
    std::vector<std::uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[static_cast<std::size_t>(code)];
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      entry = table[static_cast<std::size_t>(previous)];
      entry.push_back(entry.front());
    } else {
      ADD_FAILURE() << "code " << code << " is not in the table";
      return out;
    }
    if (previous >= 0 && table.size() < 4096) {
      std::vector<std::uint8_t> grown = table[static_cast<std::size_t>(previous)];
      grown.push_back(entry.front());
      table.push_back(grown);
    }
    if (table.size() == (std::size_t{1} << width) && width < 12) {
      width++;
    }
    out.insert(out.end(), entry.begin(), entry.end());
    previous = code;
  }
}

TEST(GifFile, LzwCodesDecodeToThePixels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;
  };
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
  EXPECT_EQ(file.substr(control + 4, 2), ByteString("\x19\0", 2));
  EXPECT_EQ(file.substr(control + 8, 9), ByteString("\x2C\x07\0\x05\0\x03\0\x08\0", 9));
}

// Each frame of a GIF drawn over the one before, as a viewer shows them.
std::vector<GifFrame> GifFramesShown(const ByteString& file) {
  const auto word = [&file](std::size_t at) {
    return static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8;
  };
  IndexedImage canvas{word(6), word(8), {}};
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width * canvas.height), 0);
  std::vector<GifFrame> frames;
  int delay = 0;
  std::size_t at = 13 + 48;  // header, screen descriptor, 16 colours
  while (at < file.size() && file[at] != '\x3B') {
    if (file[at] == '\x21') {  // an extension: its label, then sub-blocks
      if (static_cast<std::uint8_t>(file[at + 1]) == 0xF9) {
        delay = word(at + 4);
      }
      for (at += 2; file[at] != '\0'; at += std::size_t{1} + static_cast<std::uint8_t>(file[at])) {
      }
      at++;
      continue;
    }
    EXPECT_EQ(file[at], '\x2C');
    const int left = word(at + 1), top = word(at + 3), width = word(at + 5);
    ByteString codes;
    for (at += 11; file[at] != '\0'; at += std::size_t{1} + static_cast<std::uint8_t>(file[at])) {
      codes += file.substr(at + 1, static_cast<std::uint8_t>(file[at]));
    }
    at++;
    const std::vector<std::uint8_t> pixels = GifLzwDecode(codes);
    for (std::size_t i = 0; i < pixels.size(); i++) {
      const int x = left + static_cast<int>(i) % width, y = top + static_cast<int>(i) / width;
      canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] = pixels[i];
    }
    frames.push_back({canvas, delay});
  }
  return frames;
}

TEST(GifFile, EveryFrameShowsAsGivenWithItsDelay) {
  std::vector<GifFrame> frames;
  IndexedImage image = Sample(40, 30, 4);
  for (int i = 0; i < 5; i++) {
    frames.push_back({image, 10 + i});
    image.pixels[static_cast<std::size_t>(i * 97 % 1200)] ^= 5;
    image.pixels[static_cast<std::size_t>(i * 311 % 1200)] ^= 9;
  }
  frames.push_back({image, 7});  // unchanged from the one before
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
