/*
 * Builds a GIF in memory by appending bytes in file order: the screen size, palette and loop
 * block, then an image for each frame, then a closing byte. Each frame is cut to the area that
 * differs from its predecessor, and its pixels go through the LZW coder and come back as bytes to
 * be split into sub-blocks. A picture is complete only on top of the ones before it, so frames
 * can't be reordered once written.
 */
#include "kit/media/gif_file.h"

#include <algorithm>
#include <array>

namespace velqua {

namespace {

constexpr int kMinimumCodeBits = 4;  // 16 colours
constexpr int kClearCode = 1 << kMinimumCodeBits;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaximumCodes = 4096;  // 12-bit codes
constexpr std::size_t kSubBlockBytes = 255;

// Codes of varying width gather in buffer_, and each full byte moves to out_. At most 7 bits wait
// between calls, so a 12-bit code brings the buffer to 19 of its 32 bits. A code wider than its
// bits would spill into the next one.
class BitPacker {
 public:
  void Put(int code, int bits) {
    buffer_ |= static_cast<std::uint32_t>(code) << filled_;
    filled_ += bits;
    while (filled_ >= 8) {
      out_ += static_cast<char>(buffer_ & 0xFFu);
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  // The last byte is padded with zero bits. The buffer isn't cleared, so this is called once,
  // after the last Put.
  ByteString Finish() {
    if (filled_ > 0) {
      out_ += static_cast<char>(buffer_ & 0xFFu);
    }
    return out_;
  }

 private:
  ByteString out_;
  std::uint32_t buffer_ = 0;
  int filled_ = 0;
};

// Low byte first: 640 (0x0280) becomes 80 02. Values must lie in 0 to 65535, as higher bits are
// dropped.
void AppendWord(ByteString& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs; the whole image
// for the first frame, one pixel when nothing changed.
Rectangle ChangedArea(const IndexedImage* before, const IndexedImage& now) {
  if (before == nullptr) {
    return {0, 0, now.width, now.height};
  }
  // The edges start inside out, so the first differing pixel sets all four. Pixels (3, 2) and (7,
  // 5) give left 3, top 2, width 5, height 4.
  int left = now.width, right = -1, top = now.height, bottom = -1;
  for (int y = 0; y < now.height; y++) {
    for (int x = 0; x < now.width; x++) {
      if (before->At(x, y) != now.At(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) {
    return {0, 0, 1, 1};
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

void AppendFrame(ByteString& out, const GifFrame& frame, const Rectangle& area) {
  // Graphic control: keep the frame under the next one, its delay.
  out += "\x21\xF9\x04\x04";
  AppendWord(out, frame.delayHundredths);
  out += std::string(2, '\0');  // no transparent colour, block end
  out += '\x2C';
  AppendWord(out, area.left);
  AppendWord(out, area.top);
  AppendWord(out, area.width);
  AppendWord(out, area.height);
  out += '\0';  // the global colour table, not interlaced
  std::vector<std::uint8_t> pixels;
  for (int y = area.top; y < area.top + area.height; y++) {
    for (int x = area.left; x < area.left + area.width; x++) {
      pixels.push_back(frame.image.At(x, y));
    }
  }
  out += static_cast<char>(kMinimumCodeBits);
  const ByteString codes = GifLzwCodes(pixels);
  // A sub-block's length is one byte, hence the limit of 255: 600 bytes go out as 255, 255 and 90.
  // The zero length after the loop ends the image data.
  for (std::size_t at = 0; at < codes.size(); at += kSubBlockBytes) {
    const std::size_t size = std::min(kSubBlockBytes, codes.size() - at);
    out += static_cast<char>(size);
    out += codes.substr(at, size);
  }
  out += '\0';
}

}  // namespace

ByteString GifLzwCodes(const std::vector<std::uint8_t>& pixels) {
  // The string table as (prefix code, pixel) -> code, 16 pixel values.
  std::vector<std::array<std::int16_t, 16>> next(kMaximumCodes);
  // Absent entries are -1 because 0 is a valid code, that of pixel 0.
  auto reset = [&next] {
    for (auto& row : next) {
      row.fill(-1);
    }
  };
  reset();
  BitPacker packer;
  int codeBits = kMinimumCodeBits + 1;
  int nextCode = kEndCode + 1;
  packer.Put(kClearCode, codeBits);
  int prefix = -1;
  for (const std::uint8_t pixel : pixels) {
    const std::uint8_t value = pixel & 0x0F;
    if (prefix < 0) {
      prefix = value;
      continue;
    }
    // Follows the longest string already in the table, and writes a code only when it can't grow.
    // Pixels 5, 5, 5 write 5, store (5, 5) as 18, then write 18.
    const std::int16_t known = next[static_cast<std::size_t>(prefix)][value];
    if (known >= 0) {
      prefix = known;
      continue;
    }
    packer.Put(prefix, codeBits);
    if (nextCode < kMaximumCodes) {
      next[static_cast<std::size_t>(prefix)][value] = static_cast<std::int16_t>(nextCode);
      // The decoder widens its codes one code later than the table grows.
      if (nextCode++ == 1 << codeBits && codeBits < 12) {
        codeBits++;
      }
    } else {
      // The clear code still has the old width, since the decoder narrows its codes only after
      // reading it.
      packer.Put(kClearCode, codeBits);
      reset();
      codeBits = kMinimumCodeBits + 1;
      nextCode = kEndCode + 1;
    }
    prefix = value;
  }
  if (prefix >= 0) {
    packer.Put(prefix, codeBits);
  }
  packer.Put(kEndCode, codeBits);
  return packer.Finish();
}

ByteString MakeGifFile(const std::vector<GifFrame>& frames) {
  ByteString out = "GIF89a";
  const int width = frames.empty() ? 1 : frames.front().image.width;
  const int height = frames.empty() ? 1 : frames.front().image.height;
  AppendWord(out, width);
  AppendWord(out, height);
  out += '\xF3';  // a global table of 16 colours, 8 bits a channel
  out += std::string(2, '\0');
  // The flags above promise 16 colours of three bytes, so this must be exactly 48 bytes.
  out += PaletteTable();
  out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";  // loop for ever
  AppendWord(out, 0);
  out += '\0';
  for (std::size_t i = 0; i < frames.size(); i++) {
    AppendFrame(out, frames[i],
                ChangedArea(i == 0 ? nullptr : &frames[i - 1].image, frames[i].image));
  }
  out += '\x3B';
  return out;
}

}  // namespace velqua
