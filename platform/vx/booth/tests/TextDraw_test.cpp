// Watermark text in runtime pixel buffers.
#include <gtest/gtest.h>

#include <vector>

#include "vx/booth/TextDraw.h"

namespace {

using vxbooth::DrawTextOnPixels;
using vxbooth::TextFontSpec;

struct Buffer {
  // `bytes` is sized from `stride`, so `stride` must stay declared before it: members are
  // initialised in declaration order, whatever the order written here.
  Buffer(int w, int h, int ch) : width(w), height(h), channels(ch), stride(w * ch), bytes(size_t(stride) * h, 128) {}
  uint8_t* at(int x, int y) { return bytes.data() + size_t(y) * stride + size_t(x) * channels; }
  int width, height, channels, stride;
  std::vector<uint8_t> bytes;
};

// Solid glyphs, so a sample inside the text does not depend on letter shapes.
const std::string kBlocks = "\u2588\u2588\u2588\u2588";  // full blocks

TEST(TextDraw, RedBlocksLandRightOfAndBelowThePointInBlueGreenRedOrder) {
  Buffer b(400, 300, 3);
  TextFontSpec font{"微软雅黑", 95, 0, 2};
  ASSERT_EQ(DrawTextOnPixels(b.bytes.data(), b.width, b.height, b.stride, 3, font, 200, 150, kBlocks, 0x0000FF, 0), 0);
  // 30 right of and 50 below the point, inside the first 95-pixel character.
  const uint8_t* inside = b.at(230, 200);
  EXPECT_LT(inside[0], 40);   // blue
  EXPECT_LT(inside[1], 40);   // green
  EXPECT_GT(inside[2], 220);  // red
  const uint8_t* before = b.at(150, 100);
  EXPECT_EQ(before[2], 128) << "nothing left of and above the point";
}

TEST(TextDraw, TransparencyBlendsAndTheAngleTurnsCounterclockwise) {
  Buffer half(400, 300, 3);
  // An empty face skips the lookup by name and goes straight to the installed CJK faces.
  TextFontSpec font{"", 95, 0, 0};
  ASSERT_EQ(DrawTextOnPixels(half.bytes.data(), 400, 300, 1200, 3, font, 200, 150, kBlocks, 0x0000FF, 128), 0);
  // Transparency 128 leaves an opacity of 127 / 255, about 0.498: red rises from 128 to 128 + 127
  // * 0.498 = 191, and blue falls to 128 * 0.502 = 64.
  EXPECT_NEAR(half.at(230, 200)[2], 191, 8);
  EXPECT_NEAR(half.at(230, 200)[0], 64, 8);

  // Turned 90 degrees counterclockwise the text runs upward from the point.
  Buffer up(400, 300, 1);
  font.escapement = 900;
  ASSERT_EQ(DrawTextOnPixels(up.bytes.data(), 400, 300, 400, 1, font, 100, 280, kBlocks, 0xFFFFFF, 0), 0);
  // Once turned, the line's height extends to the right of the point, so a sample 40 right and 80
  // up is inside the text.
  EXPECT_GT(*up.at(140, 200), 230);
  EXPECT_EQ(*up.at(300, 290), 128);
}

TEST(TextDraw, BadArgumentsFail) {
  Buffer b(10, 10, 3);
  TextFontSpec font{"", 10, 0, 0};
  EXPECT_EQ(DrawTextOnPixels(nullptr, 10, 10, 30, 3, font, 0, 0, "a", 0, 0), -1);
  EXPECT_EQ(DrawTextOnPixels(b.bytes.data(), 10, 10, 30, 4, font, 0, 0, "a", 0, 0), -1);
  // Ten pixels of three channels need 30 bytes a row, so 20 is refused.
  EXPECT_EQ(DrawTextOnPixels(b.bytes.data(), 10, 10, 20, 3, font, 0, 0, "a", 0, 0), -1);
  EXPECT_EQ(DrawTextOnPixels(b.bytes.data(), 10, 10, 30, 3, font, 0, 0, "a", 0, 256), -1);
  font.height = 0;
  EXPECT_EQ(DrawTextOnPixels(b.bytes.data(), 10, 10, 30, 3, font, 0, 0, "a", 0, 0), -1);
}

}  // namespace
