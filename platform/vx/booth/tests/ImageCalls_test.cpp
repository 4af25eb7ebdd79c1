// Images the booth makes from its own pixels, reads back and writes text into.
#include <gtest/gtest.h>

#include <vector>

#include "vx/VxTesting.h"
#include "vx/vx.h"

namespace {

// Rows of `stride` bytes, each pixel (x, y, x + y) with padding 0xEE after.
std::vector<unsigned char> Rows(int w, int h, int channels, int stride) {
  // Bytes not overwritten below keep 0xEE, so padding mistaken for pixels shows up as a value no
  // small test image contains.
  std::vector<unsigned char> bytes(static_cast<size_t>(stride) * h, 0xEE);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        bytes[static_cast<size_t>(y) * stride + x * channels + c] = static_cast<unsigned char>(c == 0 ? x : c == 1 ? y : x + y);
  return bytes;
}

TEST(ImageCalls, AnImageCopiesTheCallersRowsAndReportsItsLayout) {
  for (int channels : {3, 1}) {
    SCOPED_TRACE(channels);
    const int size[2] = {5, 4};
    // Strides of 18 and 8 bytes leave three bytes of padding per row, so the copy has to step by
    // the caller's stride and not by the pixel width.
    const std::vector<unsigned char> rows = Rows(5, 4, channels, 5 * channels + 3);
    const int image = vxCreateImage(size, channels, rows.data(), 5 * channels + 3, 1);
    ASSERT_NE(image, 0);
    EXPECT_EQ(vxGetImageProperty(image, VX_PROPERTY_WIDTH), 5);
    EXPECT_EQ(vxGetImageProperty(image, VX_PROPERTY_HEIGHT), 4);
    EXPECT_EQ(vxGetImageProperty(image, VX_PROPERTY_CHANNELS), channels);
    // The image may lay out its rows differently from the caller's, so reads go through its own
    // stride.
    const int stride = vxGetImageProperty(image, VX_PROPERTY_STRIDE);
    ASSERT_GE(stride, 5 * channels);
    const unsigned char* data = vxGetImageData(image);
    // For the pixel checked next, three channels hold x + y = 5 in the last one, while a single
    // channel holds just x = 3.
    ASSERT_NE(data, nullptr);
    // Pixel (3, 2) of the last channel, without the caller's padding.
    EXPECT_EQ(data[2 * stride + 3 * channels + channels - 1], channels == 3 ? 5 : 3);
    vxSetImageProperty(image, VX_PROPERTY_DPI_X, 300);
    EXPECT_EQ(vxGetImageProperty(image, VX_PROPERTY_DPI_X), 300);
    // The layout follows the image when it is turned.
    ASSERT_EQ(vxRotateImage(image, 270.0f, 1, 0, 0), 1);
    // A quarter turn swaps the sides: 5 by 4 becomes 4 by 5, so the width now reads 4.
    EXPECT_EQ(vxGetImageProperty(image, VX_PROPERTY_WIDTH), 4);
    // The turned rows are packed without padding: 12 bytes for three channels, 4 for one.
    EXPECT_EQ(vxGetImageProperty(image, VX_PROPERTY_STRIDE), 4 * channels);
    vxReleaseImage(image);
  }
  EXPECT_EQ(vx::testing::LiveImageCount(), 0u);
}

TEST(ImageCalls, BadArgumentsMakeNoImageAndUnknownHandlesAnswerNothing) {
  const std::vector<unsigned char> rows(64 * 64 * 3, 0);
  // The huge size would need 3 * 2^40 bytes. Its stride of 3 << 20 is exactly wide enough for a
  // row, so the size itself is the only thing to refuse.
  const int ok[2] = {8, 8}, zero[2] = {0, 8}, negative[2] = {8, -1}, huge[2] = {1 << 20, 1 << 20};
  // Each case breaks one argument and keeps the others fitting: 8 pixels of 3 channels need 24
  // bytes, so 23 is one short, and the four-channel case gets a full 32.
  struct Case {
    const char* name;
    const int* size;
    int channels;
    const unsigned char* pixels;
    int stride;
  } cases[] = {
      {"no size", nullptr, 3, rows.data(), 24},   {"zero width", zero, 3, rows.data(), 24},
      {"negative height", negative, 3, rows.data(), 24}, {"four channels", ok, 4, rows.data(), 32},
      {"rows too short", ok, 3, rows.data(), 23}, {"no pixels", ok, 3, nullptr, 24},
      {"absurd size", huge, 3, rows.data(), 3 << 20},
  };
  for (const Case& c : cases) EXPECT_EQ(vxCreateImage(c.size, c.channels, c.pixels, c.stride, 1), 0) << c.name;
  // A refused creation must not leave an image behind either.
  EXPECT_EQ(vx::testing::LiveImageCount(), 0u);

  const int unknown = 987654;
  EXPECT_EQ(vxGetImageData(unknown), nullptr);
  for (int p : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(vxGetImageProperty(unknown, p), 0);
  const vxFont font{nullptr, 20, 0, 400};
  const int point[2] = {0, 0};
  EXPECT_EQ(vxDrawText(unknown, &font, point, "a", 0, 0, 0), 0);
}

TEST(ImageCalls, TextIsDrawnAtThePointInTheCallersColour) {
  const int size[2] = {400, 300};
  // Mid grey, so that both a raised and a lowered channel can be seen against it.
  const std::vector<unsigned char> grey(400 * 300 * 3, 128);
  const int image = vxCreateImage(size, 3, grey.data(), 1200, 1);
  ASSERT_NE(image, 0);
  const vxFont font{"微软雅黑", 60, 0, 2};
  const int point[2] = {200, 150};
  // Full blocks fill their character cells, so a pixel inside the text has the solid colour
  // whatever face is chosen.
  ASSERT_EQ(vxDrawText(image, &font, point, "\u2588\u2588\u2588", RGB(255, 0, 0), 0, 0), 1);
  const unsigned char* data = vxGetImageData(image);
  const int stride = vxGetImageProperty(image, VX_PROPERTY_STRIDE);
  // Pixel (220, 180) lies 20 right of and 30 below the point, inside the first 60-pixel character.
  // Bytes run blue, green, red, so red text means a low byte 0 and a high byte 2.
  const unsigned char* inside = data + 180 * stride + 220 * 3;
  EXPECT_LT(inside[0], 40);
  EXPECT_GT(inside[2], 220);
  EXPECT_EQ(data[100 * stride + 100 * 3 + 2], 128) << "nothing above and left of the point";

  // Missing pieces and a transparency past 255 draw nothing.
  EXPECT_EQ(vxDrawText(image, nullptr, point, "a", 0, 0, 0), 0);
  EXPECT_EQ(vxDrawText(image, &font, nullptr, "a", 0, 0, 0), 0);
  EXPECT_EQ(vxDrawText(image, &font, point, nullptr, 0, 0, 0), 0);
  // 255 is the last valid transparency, so 256 is the first one refused.
  EXPECT_EQ(vxDrawText(image, &font, point, "a", 0, 256, 0), 0);
  vxReleaseImage(image);
}

}  // namespace
