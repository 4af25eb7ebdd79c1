// Otsu thresholds and the tile-adaptive binarisation of grey regions.
#include "image/Binarize.h"

#include <algorithm>
#include <new>

namespace ocr {
namespace {

constexpr int kTileSpan = 65;   // a tile per 65 pixels ...
constexpr int kMaxTiles = 20;   // ... and at most 20 in either direction
constexpr int kFewGreys = 80;   // fewer grey values: one global threshold
constexpr int kFlatSpread = 16;

// Otsu over the candidates first, first + stride, ... <= last, with the
// classes counted over the values lo..hi only.
int OtsuOver(const Histogram hist, int lo, int hi, int first, int last, int stride) {
  double count = 0, sum = 0;
  for (int v = lo; v <= hi; ++v) {
    count += hist[v];
    sum += static_cast<double>(v) * hist[v];
  }
  double c0 = 0, s0 = 0, best = -1;
  int bestT = first;
  int next = lo;  // first value not yet in class 0
  for (int t = first; t <= last; t += stride) {
    for (; next <= t; ++next) {
      c0 += hist[next];
      s0 += static_cast<double>(next) * hist[next];
    }
    const double c1 = count - c0;
    double score = 0;
    if (c0 > 0 && c1 > 0) {
      const double d = s0 / c0 - (sum - s0) / c1;
      score = c0 * c1 * d * d;
    }
    if (score > best) {
      best = score;
      bestT = t;
    }
  }
  return bestT;
}

struct TileGrid {
  int count;  // tiles in this direction
  int full;   // tiles of the full size
  int size;   // full size; the others are one less
  int Start(int i) const { return i < full ? i * size : full * size + (i - full) * (size - 1); }
  int Length(int i) const { return i < full ? size : size - 1; }
};

TileGrid MakeGrid(int extent) {
  TileGrid g;
  g.count = std::min((extent + kTileSpan - 1) / kTileSpan, kMaxTiles);
  g.size = (extent + g.count - 1) / g.count;
  g.full = extent % g.count == 0 ? g.count : extent % g.count;
  return g;
}

// Packs one row into cleared bytes: pixel v becomes black when v <= the
// threshold of its tile.
void PackRow(const uint8_t* px, const TileGrid& cols, const int* thresholds, uint8_t* out) {
  for (int c = 0; c < cols.count; ++c) {
    const int t = thresholds[c];
    const int x0 = cols.Start(c), x1 = x0 + cols.Length(c);
    for (int x = x0; x < x1; ++x)
      if (px[x] <= t) out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
}

}  // namespace

int OtsuThreshold(const Histogram hist) { return OtsuOver(hist, 0, 255, 0, 255, 1); }

int ClippedOtsuThreshold(const Histogram hist) {
  uint64_t total = 0;
  for (int v = 0; v < 256; ++v) total += hist[v];
  const uint64_t limit = total / 200;
  int lo = 0, hi = 255;
  uint64_t run = 0;
  for (lo = 0; lo < 255; ++lo)
    if ((run += hist[lo]) > limit) break;
  run = 0;
  for (hi = 255; hi > 0; --hi)
    if ((run += hist[hi]) > limit) break;
  if (hi <= lo) return lo;
  return OtsuOver(hist, lo, hi, lo, hi - 1, 1);
}

int TileThreshold(const uint8_t* pixels, ptrdiff_t step, int32_t tw, int32_t th, int global,
                  int* distinct) {
  Histogram hist = {};
  for (int32_t y = 0; y < th; ++y) {
    const uint8_t* row = pixels + step * y;
    for (int32_t x = 0; x < tw; ++x) ++hist[row[x]];
  }
  int values = 0;
  for (int v = 0; v < 256; ++v) values += hist[v] != 0;
  if (distinct != nullptr) *distinct = values;
  int t = OtsuOver(hist, 0, 255, 0, 254, 2);

  double c0 = 0, s0 = 0, c1 = 0, s1 = 0;
  for (int v = 0; v < 256; ++v) {
    if (v <= t) {
      c0 += hist[v];
      s0 += static_cast<double>(v) * hist[v];
    } else {
      c1 += hist[v];
      s1 += static_cast<double>(v) * hist[v];
    }
  }
  const double n = c0 + c1;
  const double m = n > 0 ? (s0 + s1) / n : 0;
  // An empty class takes the overall mean, so a one-valued tile is flat.
  const double m0 = c0 > 0 ? s0 / c0 : m;
  const double m1 = c1 > 0 ? s1 / c1 : m;
  if (m1 - m0 < kFlatSpread) return m >= global / 2 && m >= global - 64 ? 0 : 255;
  if (c0 > 10 * c1 && values > 10 && m > global - 16) return 0;
  return t;
}

int BinarizeGreyRows(const uint8_t* top, ptrdiff_t step, int32_t width, int32_t height,
                     int32_t left, int32_t topRow, int32_t right, int32_t bottom,
                     std::vector<uint8_t>* out, int32_t* outWidth, int32_t* outHeight) {
  if (width < 8 || height < 8) return kBinarizeTooSmall;
  if (top == nullptr || out == nullptr) return kBinarizeBadRegion;
  left = std::max(left, 0);
  topRow = std::max(topRow, 0);
  right = std::min(right, width - 1);
  bottom = std::min(bottom, height - 1);
  const int32_t w = right - left + 1, h = bottom - topRow + 1;
  if (w <= 5 || h <= 5) return kBinarizeBadRegion;
  const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
  try {
    out->assign(rowBytes * static_cast<size_t>(h), 0);
  } catch (const std::bad_alloc&) {
    return kBinarizeNoMemory;
  }
  const uint8_t* origin = top + step * topRow + left;

  Histogram hist = {};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = origin + step * y;
    for (int32_t x = 0; x < w; ++x) ++hist[row[x]];
  }
  int values = 0;
  uint64_t extremes = hist[0] + uint64_t{hist[255]};
  for (int v = 0; v < 256; ++v) values += hist[v] != 0;
  const bool blackAndWhite = extremes == static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  const int global = blackAndWhite ? 128 : OtsuThreshold(hist);
  const bool oneThreshold = blackAndWhite || values < kFewGreys;

  const TileGrid rows = MakeGrid(h), cols = MakeGrid(w);
  int thresholds[kMaxTiles];
  for (int r = 0; r < rows.count; ++r) {
    const int y0 = rows.Start(r), th = rows.Length(r);
    for (int c = 0; c < cols.count; ++c)
      thresholds[c] = oneThreshold ? global
                                   : TileThreshold(origin + step * y0 + cols.Start(c), step,
                                                   cols.Length(c), th, global);
    for (int y = y0; y < y0 + th; ++y)
      PackRow(origin + step * y, cols, thresholds, out->data() + rowBytes * y);
  }

  // A page that came out mostly black is white on black: complement it.
  uint64_t black = 0, white = 0, mixed = 0;
  for (uint8_t b : *out) {
    if (b == 0xFF)
      ++black;
    else if (b == 0)
      ++white;
    else
      ++mixed;
  }
  if (black > (mixed + white) / 9 && 1.5 * static_cast<double>(white) < black) {
    const uint8_t tail = w % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF00u >> (w % 8));
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = out->data() + rowBytes * y;
      for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
      row[rowBytes - 1] &= tail;
    }
  }
  *outWidth = w;
  *outHeight = h;
  return kBinarizeOk;
}

int BinarizeGrey(const uint8_t* grey, int32_t stride, int32_t height, int32_t left, int32_t top,
                 int32_t right, int32_t bottom, std::vector<uint8_t>* out, int32_t* outWidth,
                 int32_t* outHeight) {
  return BinarizeGreyRows(grey, stride, stride, height, left, top, right, bottom, out, outWidth,
                          outHeight);
}

}  // namespace ocr
