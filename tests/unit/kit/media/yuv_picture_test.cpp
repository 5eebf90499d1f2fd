// The palette in the video's YUV 4:2:0.
#include "kit/media/yuv_picture.h"

#include <gtest/gtest.h>

namespace velqua {
namespace {

// The greys 0, 7 and 15 have both chroma values at the neutral 128, and white's luma is 16 + 219 =
// 235. Colours 1 and 9 share their chroma and differ in luma alone, 33 against 106.
TEST(YuvPicture, PaletteColoursInStudioRange) {
  const struct {
    std::uint8_t index;
    YuvColour yuv;
  } cases[] = {{0, {16, 128, 128}},  {15, {235, 128, 128}}, {7, {162, 128, 128}},
               {1, {33, 203, 116}},  {4, {60, 103, 203}},   {6, {103, 78, 171}},
               {14, {218, 53, 140}}, {9, {106, 203, 116}}};
  for (const auto& c : cases) {
    EXPECT_EQ(YuvOfPaletteColour(c.index), c.yuv) << "colour " << int{c.index};
  }
}

// The left block is a checkerboard of white and black, which luma keeps pixel by pixel while the
// chroma stays 128; the right block is all colour 1.
TEST(YuvPicture, LumaPerPixelChromaPerTwoByTwo) {
  IndexedImage image{4, 2, {15, 0, 1, 1, 0, 15, 1, 1}};
  std::array<std::uint8_t, 8> y{};
  std::array<std::uint8_t, 2> cb{}, cr{};
  WriteYuv420(image, {y.data(), cb.data(), cr.data()}, {4, 2, 2});
  EXPECT_EQ(y, (std::array<std::uint8_t, 8>{235, 16, 33, 33, 16, 235, 33, 33}));
  EXPECT_EQ(cb, (std::array<std::uint8_t, 2>{128, 203}));
  EXPECT_EQ(cr, (std::array<std::uint8_t, 2>{128, 116}));
}

}  // namespace
}  // namespace velqua
