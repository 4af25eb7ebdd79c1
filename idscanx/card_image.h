// The images of the card steps: 8-bit grey (0 black) and ink maps (one
// byte per pixel, 1 ink), with inclusive rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace idscanx {

struct CardRect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  bool Valid() const { return right > left && bottom > top; }
};

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;
  GreyImage() = default;
  GreyImage(int w, int h, uint8_t fill = 0) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}
  uint8_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
  uint8_t& At(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
  InkImage() = default;
  InkImage(int w, int h) : width(w), height(h), ink(size_t(w) * size_t(h), 0) {}
  uint8_t At(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)]; }
  uint8_t& At(int x, int y) { return ink[size_t(y) * size_t(width) + size_t(x)]; }
};

// The rectangle's sides clamped into the image.
CardRect ClampToImage(const GreyImage& g, CardRect r);
// Rows of (width + 7) / 8 bytes, most significant bit first, 1 = ink.
std::vector<uint8_t> PackInk(const InkImage& img);
// The image turned by 180 degrees.
InkImage TurnInk(const InkImage& img);
GreyImage TurnGrey(const GreyImage& img);
// The 3 x 3 (1 2 1, 2 4 2, 1 2 1) / 16 smoothing of the interior; borders copied.
GreyImage SmoothGrey(const GreyImage& img);
// A copy of the rectangle (clamped by the caller).
GreyImage CutGrey(const GreyImage& img, const CardRect& r);

}  // namespace idscanx
