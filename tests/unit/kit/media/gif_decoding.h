// GIF files read back as a viewer does: the LZW codes, and every frame
// drawn over the one before.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/media/gif_file.h"

namespace velqua::testing {

// GIF's LZW read back as a decoder does, widening and clearing its table.
inline std::vector<std::uint8_t> GifLzwDecode(const ByteString& codes) {
  std::vector<std::vector<std::uint8_t>> table;
  auto reset = [&table] {
    table.clear();
    // Codes 0 to 15 are the colours themselves. The two empty entries after them hold the places
    // of 16, clear, and 17, end, so the first string learnt gets code 18.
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
      // Codes are packed from the lowest bit up and may straddle bytes.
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
      // The code names the string about to be added, which must be the previous one plus its own
      // first pixel. A run of 3s sent as codes 3, 18 decodes 18 as {3, 3}.
      entry = table[static_cast<std::size_t>(previous)];
      entry.push_back(entry.front());
    } else {
      ADD_FAILURE() << "code " << code << " is not in the table";
      return out;
    }
    // The first code after a clear has no predecessor and adds nothing. A full table stays as it
    // is until the next clear.
    if (previous >= 0 && table.size() < 4096) {
      std::vector<std::uint8_t> grown = table[static_cast<std::size_t>(previous)];
      grown.push_back(entry.front());
      table.push_back(grown);
    }
    // With 32 entries the next code may be 32, which needs 6 bits. Codes never grow past 12.
    if (table.size() == (std::size_t{1} << width) && width < 12) {
      width++;
    }
    out.insert(out.end(), entry.begin(), entry.end());
    previous = code;
  }
}

// Each frame of a GIF drawn over the one before, as a viewer shows them.
inline std::vector<GifFrame> GifFramesShown(const ByteString& file) {
  const auto word = [&file](std::size_t at) {
    // Low byte first: D0 02 is 720.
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
      // Each sub-block is a size byte and that many bytes; size 0 ends the chain.
      for (at += 2; file[at] != '\0'; at += std::size_t{1} + static_cast<std::uint8_t>(file[at])) {
      }
      at++;
      continue;
    }
    EXPECT_EQ(file[at], '\x2C');
    const int left = word(at + 1), top = word(at + 3), width = word(at + 5);
    ByteString codes;
    // Skips the separator, four words, the flags and the minimum code size to reach the first
    // sub-block.
    for (at += 11; file[at] != '\0'; at += std::size_t{1} + static_cast<std::uint8_t>(file[at])) {
      codes += file.substr(at + 1, static_cast<std::uint8_t>(file[at]));
    }
    at++;
    const std::vector<std::uint8_t> pixels = GifLzwDecode(codes);
    for (std::size_t i = 0; i < pixels.size(); i++) {
      // Pixels fill the frame's rectangle row by row; outside it the canvas keeps the earlier
      // frame.
      const int x = left + static_cast<int>(i) % width, y = top + static_cast<int>(i) / width;
      canvas.pixels[static_cast<std::size_t>(y * canvas.width + x)] = pixels[i];
    }
    frames.push_back({canvas, delay});
  }
  return frames;
}

}  // namespace velqua::testing
