// Otsu thresholds and the tile-adaptive binarisation of grey regions.
#include "image/Binarize.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ocr {
namespace {

constexpr int kTileSpan = 65;   // a tile per 65 pixels ...
constexpr int kMaxTiles = 20;   // ... and at most 20 in either direction
constexpr int kFewGreys = 80;   // fewer grey values: one global threshold
constexpr int kFlatSpread = 16;
// Grey levels between paper and the darkest ink below which nothing on the
// paper is ink: show-through and dust stay white, faint pencil (about 40
// levels under the paper) still counts.
constexpr int kContrastFloor = 40;
// The darkest and brightest levels of a region leave out this part of its
// pixels at either end, so that a speck of dust or a glint does not count.
constexpr uint64_t kDarkestPart = 10000;  // 0.01 %
constexpr uint64_t kPaperPart = 100;      // 1 %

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

// Packs one row: pixel v becomes black when v <= its column's threshold.
// The comparisons run over the whole row at once; eight 0/1 flags become a
// byte by one multiplication (flag k lands on bit 7 - k of the top byte,
// no two products share a bit).
void PackRow(const uint8_t* __restrict px, const uint8_t* __restrict thresholds, int32_t width,
             uint8_t* __restrict flags, uint8_t* __restrict out) {
  for (int32_t x = 0; x < width; ++x) flags[x] = px[x] <= thresholds[x];
  const int32_t whole = width / 8;
  for (int32_t i = 0; i < whole; ++i) {
    uint64_t v;
    std::memcpy(&v, flags + 8 * i, 8);
    out[i] = static_cast<uint8_t>((v * 0x8040201008040201ull) >> 56);
  }
  uint8_t last = 0;
  for (int32_t x = whole * 8; x < width; ++x) last |= static_cast<uint8_t>(flags[x] << (7 - (x & 7)));
  if (width % 8) out[whole] = last;
}

// Histogram of a tile counted in four interleaved copies, so that a run of
// one grey (paper) does not wait on its own increments; Fold sums them into
// the first.
struct TileHistogram {
  uint32_t counts[4][256] = {};
  void Add(const uint8_t* px, int n) {
    int x = 0;
    for (; x + 4 <= n; x += 4) {
      ++counts[0][px[x]];
      ++counts[1][px[x + 1]];
      ++counts[2][px[x + 2]];
      ++counts[3][px[x + 3]];
    }
    for (; x < n; ++x) ++counts[0][px[x]];
  }
  void Fold() {
    for (int v = 0; v < 256; ++v) counts[0][v] += counts[1][v] + counts[2][v] + counts[3][v];
  }
};

// Darkest level, leaving out the darkest kDarkestPart of the pixels.
int DarkestLevel(const Histogram hist, uint64_t total) {
  uint64_t run = 0;
  int v = 0;
  for (; v < 255; ++v)
    if ((run += hist[v]) > total / kDarkestPart) break;
  return v;
}

// Paper level: the brightest level but for the brightest kPaperPart.
int PaperLevel(const Histogram hist, uint64_t total) {
  uint64_t run = 0;
  int v = 255;
  for (; v > 0; --v)
    if ((run += hist[v]) > total / kPaperPart) break;
  return v;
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
  return TileThresholdOf(hist, global, distinct);
}

int TileThresholdOf(const Histogram hist, int global, int* distinct) {
  int values = 0;
  for (int v = 0; v < 256; ++v) values += hist[v] != 0;
  if (distinct != nullptr) *distinct = values;
  int t = OtsuOver(hist, 0, 255, 0, 254, 2);
  int darkest = 0;
  while (darkest < 255 && hist[darkest] == 0) ++darkest;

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
  // A tile of paper (its light class lighter than the region's threshold)
  // whose darkest pixel is within the contrast floor of that paper holds
  // show-through or shading only: as flat as one of a single grey. Darker
  // tiles (a binding's shadow) keep their split.
  if (m1 - m0 < kFlatSpread || (m1 - darkest < kContrastFloor && m1 > global))
    return m >= global / 2 && m >= global - 64 ? 0 : 255;
  if (c0 > 10 * c1 && values > 10 && m > global - 16) return 0;
  return t;
}

PolarityCounts CountPolarity(const uint8_t* bits, size_t rowBytes, int32_t width,
                             int32_t height) {
  PolarityCounts total;
  if (bits == nullptr || width <= 0 || height <= 0) return total;
  const TileGrid rows = MakeGrid(height), cols = MakeGrid(width);
  for (int r = 0; r < rows.count; ++r) {
    const int y0 = rows.Start(r), y1 = y0 + rows.Length(r);
    for (int c = 0; c < cols.count; ++c) {
      const size_t b0 = static_cast<size_t>(cols.Start(c)) / 8;
      const size_t b1 = static_cast<size_t>(cols.Start(c) + cols.Length(c) - 1) / 8;
      PolarityCounts tile;
      for (int y = y0; y < y1; ++y) {
        const uint8_t* row = bits + rowBytes * y;
        for (size_t i = b0; i <= b1; ++i) {
          if (row[i] == 0xFF)
            ++tile.black;
          else if (row[i] == 0)
            ++tile.white;
          else
            ++tile.mixed;
        }
      }
      if (tile.white + tile.mixed == 0) continue;
      total.black += tile.black;
      total.white += tile.white;
      total.mixed += tile.mixed;
    }
  }
  return total;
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

  // One pass counts every tile; the region's histogram is their sum.
  const TileGrid rows = MakeGrid(h), cols = MakeGrid(w);
  std::vector<TileHistogram> tiles;
  try {
    tiles.resize(static_cast<size_t>(rows.count) * cols.count);
  } catch (const std::bad_alloc&) {
    return kBinarizeNoMemory;
  }
  for (int r = 0; r < rows.count; ++r)
    for (int y = rows.Start(r); y < rows.Start(r) + rows.Length(r); ++y) {
      const uint8_t* row = origin + step * y;
      for (int c = 0; c < cols.count; ++c) tiles[r * cols.count + c].Add(row + cols.Start(c), cols.Length(c));
    }
  Histogram hist = {};
  for (TileHistogram& t : tiles) {
    t.Fold();
    for (int v = 0; v < 256; ++v) hist[v] += t.counts[0][v];
  }
  *outWidth = w;
  *outHeight = h;
  const uint64_t total = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  // A region without ink darker than the floor under its paper is blank.
  if (PaperLevel(hist, total) - DarkestLevel(hist, total) < kContrastFloor) return kBinarizeOk;

  int values = 0;
  uint64_t extremes = hist[0] + uint64_t{hist[255]};
  for (int v = 0; v < 256; ++v) values += hist[v] != 0;
  const bool blackAndWhite = extremes == total;
  const int global = blackAndWhite ? 128 : OtsuThreshold(hist);
  const bool oneThreshold = blackAndWhite || values < kFewGreys;

  std::vector<uint8_t> thresholds(static_cast<size_t>(w)), flags(static_cast<size_t>(w) + 8);
  for (int r = 0; r < rows.count; ++r) {
    const int y0 = rows.Start(r), th = rows.Length(r);
    for (int c = 0; c < cols.count; ++c) {
      const int t = oneThreshold ? global : TileThresholdOf(tiles[r * cols.count + c].counts[0], global);
      std::fill_n(thresholds.begin() + cols.Start(c), cols.Length(c), static_cast<uint8_t>(t));
    }
    for (int y = y0; y < y0 + th; ++y)
      PackRow(origin + step * y, thresholds.data(), w, flags.data(), out->data() + rowBytes * y);
  }

  // A region that came out mostly black is white on black: complement it.
  // Only the page's content votes: tiles that came out solid black (a dark
  // desk, a cover or a margin around a light page) are left out, so that a
  // light page photographed on a dark surface is not turned into a negative.
  const PolarityCounts n = CountPolarity(out->data(), rowBytes, w, h);
  if (n.black > (n.mixed + n.white) / 9 && 1.5 * static_cast<double>(n.white) < n.black) {
    const uint8_t tail = w % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF00u >> (w % 8));
    for (int32_t y = 0; y < h; ++y) {
      uint8_t* row = out->data() + rowBytes * y;
      for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
      row[rowBytes - 1] &= tail;
    }
  }
  return kBinarizeOk;
}

int BinarizeGrey(const uint8_t* grey, int32_t stride, int32_t height, int32_t left, int32_t top,
                 int32_t right, int32_t bottom, std::vector<uint8_t>* out, int32_t* outWidth,
                 int32_t* outHeight) {
  return BinarizeGreyRows(grey, stride, stride, height, left, top, right, bottom, out, outWidth,
                          outHeight);
}

}  // namespace ocr
