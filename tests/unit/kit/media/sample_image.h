// Small rasters for the image file tests: runs and noise, as text screens
// have both.
#pragma once

#include <cstdint>
#include <random>

#include "kit/raster/text_raster.h"

namespace velqua::testing {

inline IndexedImage Sample(int width, int height, unsigned seed) {
  IndexedImage image{width, height, {}};
  std::mt19937 random(seed);
  for (int i = 0; i < width * height; i++) {
    image.pixels.push_back(static_cast<std::uint8_t>(
        i % 37 < 20 ? static_cast<unsigned>(i / 37 % 16) : random() % 16u));
  }
  return image;
}

}  // namespace velqua::testing
