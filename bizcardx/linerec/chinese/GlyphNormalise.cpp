/*
 * Fits a glyph's ink into a 64 x 64 image, warping each axis so that the ink centroid nears the
 * middle and the centroids of the two halves near the quarter points. The two Prepare functions
 * cut bytes out of a 1-bit bitmap, bound the ink and call Card_NormaliseGlyph. That takes target
 * size and moments, derives a quadratic and a sine term per axis, and draws through the resulting
 * map. Very narrow or tiny glyphs, and those without usable moments, are scaled linearly instead.
 */
#include "chinese/GlyphNormalise.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "bizcardx/Card50.h"
#include "chinese/BandState.h"

namespace {

// sin(i x 90 / 128 degrees) x 1024, rounded.
constexpr int kSine[129] = {0, 13, 25, 38, 50, 63, 75, 88, 100, 113, 125, 138, 150, 163, 175, 187, 200, 212, 224, 237, 249, 261, 273, 285, 297, 309, 321, 333, 345, 357, 369, 380, 392, 403, 415, 426, 438, 449, 460, 472, 483, 494, 505, 516, 526, 537, 548, 558, 569, 579, 590, 600, 610, 620, 630, 640, 650, 659, 669, 678, 688, 697, 706, 715, 724, 733, 742, 750, 759, 767, 775, 784, 792, 799, 807, 815, 822, 830, 837, 844, 851, 858, 865, 872, 878, 885, 891, 897, 903, 909, 915, 920, 926, 931, 936, 941, 946, 951, 955, 960, 964, 968, 972, 976, 980, 983, 987, 990, 993, 996, 999, 1002, 1004, 1007, 1009, 1011, 1013, 1015, 1016, 1018, 1019, 1020, 1021, 1022, 1023, 1023, 1024, 1024, 1024};

// At least 64 x 64 zeroed bytes, or null when memory runs out, which the callers test.
std::unique_ptr<uint8_t[]> ByteBuffer(int width, int height) {
  const size_t n = static_cast<size_t>(std::max(64, width)) * static_cast<size_t>(std::max(64, height));
  std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[n]);
  if (p) std::memset(p.get(), 0, n);
  return p;
}

}  // namespace

// Folds the angle into the first quarter turn of 512 steps and interpolates between table entries
// 4 steps apart. Angle 1026 folds to 2 with a negative sign: (2 * 0 + 2 * 13) >> 2 = 6, so the
// result is -6.
int Card_FixedSine(int angle) {
  if (angle < 0 || angle > 2048) return 0;
  int a = angle;
  int sign = 1;
  if (angle <= 512) {
    a = angle;
  } else if (angle <= 1024) {
    a = 1024 - angle;
  } else if (angle <= 1536) {
    a = angle - 1024;
    sign = -1;
  } else {
    a = 2048 - angle;
    sign = -1;
  }
  if (a == 512) return sign * 1024;
  const int q = a / 4;
  const int r = a % 4;
  const int v = r == 0 ? kSine[q] : ((4 - r) * kSine[q] + r * kSine[q + 1]) >> 2;
  return sign * v;
}

// Square root rounded down, settling one binary digit of the root per pass. For 10, bit 4 leaves
// value 6 and root 4; bit 1 then leaves value 1 and root 3.
int Card_IntSqrt(int x) {
  if (x <= 0) return 0;
  unsigned value = static_cast<unsigned>(x);
  unsigned root = 0;
  for (unsigned bit = 1u << 30; bit != 0; bit >>= 2) {
    if (value >= root + bit) {
      value -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return static_cast<int>(root);
}

// The long side becomes 62, leaving a one-pixel border, and the short side 62 times the square
// root of the aspect ratio, so narrow glyphs come out wider than in plain scaling. For 16 x 64 the
// root of 256 is 16, 16 * 62 >> 5 = 31 and offsetX is 16.
int32_t Card_GlyphTargetSize(int width, int height, TargetSize* out) {
  if (out == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (width <= height) {
    out->height = 62;
    out->width = std::max(2, (Card_IntSqrt(width * 1024 / height) * 62) >> 5);
    out->offsetX = (64 - out->width) >> 1;
    out->offsetY = 1;
  } else {
    out->width = 62;
    out->height = std::max(2, (Card_IntSqrt(height * 1024 / width) * 62) >> 5);
    out->offsetY = (64 - out->height) >> 1;
    out->offsetX = 1;
  }
  return 0;
}

int32_t Card_GlyphMoments(const GlyphBox& box, const uint8_t* image, int stride, GlyphMoments* out) {
  if (image == nullptr || out == nullptr || box.width < 2 || box.height < 2) return kCardBadArgument;
  const int W = box.width;
  const int H = box.height;
  // Counts start at 1 so that no division below meets zero. Seven ink pixels whose columns sum to
  // 32 in a box 10 wide give n = 8 and cx = 409.
  int64_t n = 1, sx = 0, sy = 0;
  for (int y = 0; y < H; ++y) {
    const uint8_t* row = image + static_cast<ptrdiff_t>(box.top + y) * stride + box.left;
    for (int x = 0; x < W; ++x)
      if (row[x] == 1) {
        ++n;
        sx += x;
        sy += y;
      }
  }
  // n is one above the ink count, so two pixels or fewer are refused.
  if (n <= 3) return kGlyphUnusable;
  const int64_t cx = ((sx * 1024) / n) / W;
  const int64_t cy = ((sy * 1024) / n) / H;
  const int64_t xc = std::max<int64_t>(1, sx / n);
  const int64_t yc = std::max<int64_t>(1, sy / n);
  int64_t lc = 1, ls = 0, rc = 1, rs = 0, tc = 1, ts = 0, bc = 1, bs = 0;
  for (int y = 0; y < H; ++y) {
    const uint8_t* row = image + static_cast<ptrdiff_t>(box.top + y) * stride + box.left;
    for (int x = 0; x < W; ++x) {
      if (row[x] != 1) continue;
      if (x <= xc) {
        ++lc;
        ls += x;
      } else {
        ++rc;
        rs += x;
      }
      if (y <= yc) {
        ++tc;
        ts += y;
      } else {
        ++bc;
        bs += y;
      }
    }
  }
  const int64_t xl = ls * 1024 / lc, xr = rs * 1024 / rc;
  const int64_t yt = ts * 1024 / tc, yb = bs * 1024 / bc;
  // With no ink beyond the centroid, xr or yb stays 0 and the glyph is refused here.
  if (!(xl < xr && yt < yb)) return kGlyphUnusable;
  out->cx = static_cast<int>(cx);
  out->cy = static_cast<int>(cy);
  out->xl = static_cast<int>(xl / W);
  out->xr = static_cast<int>(xr / W);
  out->yt = static_cast<int>(yt / H);
  out->yb = static_cast<int>(yb / H);
  return 0;
}

// a + b = 1024 keeps both ends of the side fixed, and from 300 to 724 a is solved so that the
// centroid c maps to about the middle. For c = 400, a = -112 * 1024 / 244 = -470 and b = 1494,
// which puts 400 at 511 of 1024. Outside that range a is held at 1024 or -1024, where the curve
// still does not fall between 0 and 1024.
int32_t Card_QuadraticParams(int c, AxisParams* out) {
  if (out == nullptr || c < 1 || c > 1023) return kCardBadArgument;
  if (c > 724) {
    *out = {1024, 0};
  } else if (c < 300) {
    *out = {-1024, 2048};
  } else {
    out->a = ((c - 512) * 1024) / (c - ((c * c) >> 10));
    out->b = 1024 - out->a;
  }
  return 0;
}

namespace {

// v is half the distance between the two side centroids after the quadratic map; the result is the
// sine amplitude that brings them to about 256 either side of the middle. For v = 300 the sine of
// 600 is 987, and 44 * 1024 / 987 gives 45.
int Amplitude(const AxisParams& p, int lo, int hi) {
  const int v = ((hi - lo) * p.b - ((p.a * lo * lo) >> 10) + ((p.a * hi * hi) >> 10)) >> 11;
  // The division is undefined where the sine vanishes or 2v leaves its table.
  if (2 * v < 0 || 2 * v > 2048) return 0;
  const int s = Card_FixedSine(2 * v);
  if (s == 0) return 0;
  // Up to this amplitude the map's slope stays at or above 1 - 162 * 2 pi / 1024, just over zero,
  // so the curve does not fold back.
  return std::clamp(((v - 256) * 1024) / s, -162, 162);
}

}  // namespace

void Card_SineAmplitudes(const AxisParams& x, const GlyphMoments& m, const AxisParams& y, int* etaX,
                         int* etaY) {
  *etaX = Amplitude(x, m.xl, m.xr);
  *etaY = Amplitude(y, m.yt, m.yb);
}

// The sine makes one full turn along the side, so its term vanishes at both ends and in the
// middle. With a = 0, b = 1024, eta = 0 and length 62, x = 512 gives 31.
int Card_MapCoordinate(int x, const AxisParams& p, int eta, int length) {
  const int u = ((p.a * x * x) >> 10) + p.b * x;
  const int t = ((Card_FixedSine((2 * u) >> 10) * eta + u) * length) >> 20;
  return std::clamp(t, 0, length);
}

// Gives each source row and column the target cells from just after the previous end up to its own
// mapped end. Where the map enlarges, one pixel fills several cells; where two rows share an end,
// the later one finds rowStart past rowEnd and draws nothing. Only ink is written, so the glyph
// must be cleared beforehand.
int32_t Card_DrawNormalisedGlyph(const TargetSize& size, uint8_t* glyph, const uint8_t* image,
                                 int stride, int height, const GlyphBox& box, const AxisParams& px,
                                 const AxisParams& py, int etaX, int etaY) {
  if (glyph == nullptr || image == nullptr || stride < 1 || height < 1) return kCardBadArgument;
  const int W = box.width;
  const int H = box.height;
  if (W > 256 || H > 256 || W < 1 || H < 1) return kCardBadArgument;
  int rowEnd[256];
  int colEnd[256];
  for (int i = 0; i < H; ++i) {
    rowEnd[i] = Card_MapCoordinate(i * (1024 / H), py, etaY, size.height);
    // Ends are inclusive, so an end equal to the size would write one row too many.
    if (rowEnd[i] == size.height) rowEnd[i] = size.height - 1;
  }
  for (int j = 0; j < W; ++j) {
    colEnd[j] = Card_MapCoordinate(j * (1024 / W), px, etaX, size.width);
    if (colEnd[j] == size.width) colEnd[j] = size.width - 1;
  }
  int rowStart = 0;
  for (int i = 0; i < H; ++i) {
    const uint8_t* src = image + static_cast<ptrdiff_t>(box.top + i) * stride + box.left;
    int colStart = 0;
    for (int j = 0; j < W; ++j) {
      if (src[j] != 0 && rowStart <= rowEnd[i]) {
        for (int r = rowStart; r <= rowEnd[i]; ++r)
          for (int c = colStart; c <= colEnd[j]; ++c)
            glyph[(size.offsetY + r) * 64 + size.offsetX + c] = src[j];
      }
      colStart = colEnd[j] + 1;
    }
    rowStart = rowEnd[i] + 1;
  }
  return 0;
}

// Picks one source pixel per target cell: from a box 124 wide to a target 62 wide, column 10 reads
// column 20.
int32_t Card_ScaleGlyphLinear(const TargetSize& size, uint8_t* glyph, const uint8_t* image,
                              int stride, const GlyphBox& box) {
  std::memset(glyph, 0, 64 * 64);
  for (int r = 0; r < size.height; ++r) {
    const uint8_t* src =
        image + static_cast<ptrdiff_t>(box.top + (r * box.height) / size.height) * stride;
    for (int c = 0; c < size.width; ++c)
      glyph[(size.offsetY + r) * 64 + size.offsetX + c] = src[box.left + (c * box.width) / size.width];
  }
  return 0;
}

int32_t Card_NormaliseGlyph(uint8_t* glyph, const GlyphBox& box, const uint8_t* image, int stride,
                            int height) {
  const int W = box.width;
  const int H = box.height;
  if (glyph == nullptr || image == nullptr || W > 256 || H > 256) return kCardBadArgument;
  int etaX = 0, etaY = 0;
  TargetSize size{};
  if (int32_t rc = Card_GlyphTargetSize(W, H, &size); rc != 0) return rc;
  GlyphMoments m{};
  // Card_GlyphMoments fills m as part of this test, and m is read below only when it succeeded.
  const bool linear = size.width > 64 || size.height > 64 ||
                      Card_GlyphMoments(box, image, stride, &m) != 0 || 4 * W < H || 4 * H < W ||
                      (W < 4 && H < 4);
  if (linear) return Card_ScaleGlyphLinear(size, glyph, image, stride, box);
  AxisParams px{}, py{};
  // A refused centroid, such as 0, returns before the glyph is cleared, so its former contents
  // remain.
  if (int32_t rc = Card_QuadraticParams(m.cx, &px); rc != 0) return rc;
  if (int32_t rc = Card_QuadraticParams(m.cy, &py); rc != 0) return rc;
  Card_SineAmplitudes(px, m, py, &etaX, &etaY);
  std::memset(glyph, 0, 64 * 64);
  return Card_DrawNormalisedGlyph(size, glyph, image, stride, height, box, px, py, etaX, etaY);
}

// The image is packed, width bytes a row, and the bounds are inclusive. A blank image or a single
// ink pixel is unusable, and the outputs then stay unwritten.
int32_t Card_InkBounds(int height, int width, const uint8_t* image, int* left, int* top, int* right,
                       int* bottom) {
  if (image == nullptr || width < 1 || height < 1) return kGlyphUnusable;
  int t = -1, b = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image + static_cast<ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x)
      if (row[x] != 0) {
        if (t < 0) t = y;
        b = y;
        break;
      }
  }
  if (t < 0) return kGlyphUnusable;
  auto columnInk = [&](int x) {
    for (int y = t; y <= b; ++y)
      if (image[static_cast<ptrdiff_t>(y) * width + x] != 0) return true;
    return false;
  };
  int l = 0;
  while (l < width && !columnInk(l)) ++l;
  int r = width - 1;
  while (r >= 0 && !columnInk(r)) --r;
  if (l > r || t > b || (l == r && t == b)) return kGlyphUnusable;
  *left = l;
  *top = t;
  *right = r;
  *bottom = b;
  return 0;
}

int32_t Card_GlyphBox(GlyphBox* box, int height, int width, const uint8_t* image) {
  int l, t, r, b;
  if (int32_t rc = Card_InkBounds(height, width, image, &l, &t, &r, &b); rc != 0) return rc;
  const int w = r - l + 1;
  const int h = b - t + 1;
  // 256 is also the size of the map tables in Card_DrawNormalisedGlyph.
  if (w < 1 || w > 256 || h < 1 || h > 256) return kGlyphUnusable;
  *box = {static_cast<int16_t>(l), static_cast<int16_t>(r), static_cast<int16_t>(t),
          static_cast<int16_t>(b), static_cast<int16_t>(w), static_cast<int16_t>(h)};
  return 0;
}

// The highest bit is the leftmost pixel: column 10 is bit 0x20 of byte 1. r1 is not compared with
// the bitmap's height, so the caller must keep it inside.
int Card_ExtractBitsToBytes(int r0, int r1, const uint8_t* bits, int stride, int c0, int c1,
                            int rowLength, uint8_t* out) {
  if (bits == nullptr || out == nullptr || r1 < r0 || c1 < c0 || r0 < 0 || c0 < 0 ||
      rowLength != c1 - c0 + 1 || stride < (c1 + 8) / 8)
    return 0;
  for (int r = r0; r <= r1; ++r) {
    const uint8_t* row = bits + static_cast<ptrdiff_t>(r) * stride;
    uint8_t* dst = out + static_cast<ptrdiff_t>(r - r0) * rowLength;
    for (int c = c0; c <= c1; ++c) dst[c - c0] = (row[c >> 3] & (0x80 >> (c & 7))) != 0 ? 1 : 0;
  }
  return 1;
}

int Card_PrepareSegmentGlyph(ChineseBandState& band, int x0, int x1, int yMin, int yMax, int* width, int* height) {
  if (band.bitmap == nullptr || yMin == -1 || yMax == -1) return 0;
  if (x0 < 0 || x1 < x0 || (x1 >> 3) >= band.stride) return 0;
  // The limits start crossed so that a blank segment shows: rows 10..40 without ink give h = 10 -
  // 40 + 1 = -29.
  int top = yMax;
  int bottom = yMin;
  for (int x = x0; x <= x1; ++x) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int y = 0; y < band.height; ++y)
      if (band.bitmap[static_cast<ptrdiff_t>(y) * band.stride + (x >> 3)] & mask) {
        top = std::min(top, y);
        break;
      }
    for (int y = band.height - 1; y >= 0; --y)
      if (band.bitmap[static_cast<ptrdiff_t>(y) * band.stride + (x >> 3)] & mask) {
        bottom = std::max(bottom, y);
        break;
      }
  }
  // Ink was sought over the whole band height, so the result is cut back to the allowed rows;
  // Card_GlyphBox trims blank rows that remain.
  top = std::max(top, yMin);
  bottom = std::min(bottom, std::min(yMax, band.height - 1));
  const int w = x1 - x0 + 1;
  const int h = bottom - top + 1;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (h < 1) return 0;
  auto buffer = ByteBuffer(w, h);
  if (!buffer) return 0;
  if (Card_ExtractBitsToBytes(top, bottom, band.bitmap, band.stride, x0, x1, w, buffer.get()) == 0) return 0;
  GlyphBox box{0, static_cast<int16_t>(w - 1), 0, static_cast<int16_t>(h - 1),
               static_cast<int16_t>(w), static_cast<int16_t>(h)};
  if (w > 256 || h > 256 || Card_GlyphBox(&box, h, w, buffer.get()) != 0) return 0;
  if (Card_NormaliseGlyph(band.glyph, box, buffer.get(), w, h) != 0) return 0;
  // Turns the glyph a quarter clockwise: row 0, column 0 goes to row 0, column 63. Turning in
  // place would overwrite cells not yet read.
  if (band.direction == 'V') {
    uint8_t turned[64 * 64];
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) turned[x * 64 + (63 - y)] = band.glyph[y * 64 + x];
    std::memcpy(band.glyph, turned, sizeof turned);
  }
  return 1;
}

// Takes the same path for a plain bitmap, but reports error codes. The number of bitmap rows is
// not passed, so y1 must lie inside it.
int32_t Card_PrepareGlyphFromBitmap(uint8_t* glyph, const uint8_t* bits, int bytesPerRow, int x0,
                                    int x1, int y0, int y1) {
  if (y0 == -1 || y1 == -1) return kCardBadArgument;
  if (glyph == nullptr || bits == nullptr || x0 < 0 || x1 < x0 || y0 < 0 || y1 < y0 ||
      (x1 >> 3) >= bytesPerRow)
    return kCardBadArgument;
  auto rowInk = [&](int y) {
    const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * bytesPerRow;
    for (int x = x0; x < x1; ++x)
      if (row[x >> 3] & (0x80 >> (x & 7))) return true;
    return false;
  };
  int top = y0;
  while (top <= y1 && !rowInk(top)) ++top;
  if (top > y1) return kCardBadArgument;
  int bottom = y1;
  while (bottom > top && !rowInk(bottom)) --bottom;
  const int w = x1 - x0 + 1;
  const int h = bottom - top + 1;
  auto buffer = ByteBuffer(w, h);
  if (!buffer) return kCardNoMemory;
  Card_ExtractBitsToBytes(top, bottom, bits, bytesPerRow, x0, x1, w, buffer.get());
  int l, t, r, b;
  if (int32_t rc = Card_InkBounds(h, w, buffer.get(), &l, &t, &r, &b); rc != 0) return rc;
  if (r - l + 1 > 256 || b - t + 1 > 256) return kGlyphUnusable;
  const GlyphBox box{static_cast<int16_t>(l), static_cast<int16_t>(r), static_cast<int16_t>(t),
                     static_cast<int16_t>(b), static_cast<int16_t>(r - l + 1),
                     static_cast<int16_t>(b - t + 1)};
  return Card_NormaliseGlyph(glyph, box, buffer.get(), w, h);
}
