// The card's edge map, edge mask, rotated sampling and block binarisation as
// first written: plain per-pixel loops, kept only to hold the library's
// present road to the same bits.
#include "ReferenceBinarise.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bizcardx/Card50.h"
#include "card/Skew.h"

namespace reference {

namespace {

// A window reaches kOverlap pixels into the next one, and each side facing a neighbour gives up
// kInner of them. As 4 + 4 = 8, neighbouring outputs meet without a gap or a shared pixel.
constexpr int kTile = 256;
constexpr int kOverlap = 8;
constexpr int kInner = 4;

// Zero is answered separately because __builtin_clz is undefined for it.
int HighestBit(uint32_t v) { return v == 0 ? 0 : 31 - __builtin_clz(v); }

int WindowW(const CardBox& w) { return w.right - w.left + 1; }
int WindowH(const CardBox& w) { return w.bottom - w.top + 1; }

// Otsu over a magnitude histogram as the edge and mask thresholds use it.
struct OtsuResult {
  int threshold;
  int64_t spread;  // mu1 - mu0 at the threshold
};

// Picks the cut that best separates weak from strong magnitudes, scoring each candidate by the
// product of the class sizes times the squared distance of their means. The threshold stays at
// 2048 when no candidate scores. Only bins up to m enter the sums, and candidates stay below
// limit.
OtsuResult OtsuOfMagnitudes(const uint32_t* hist, int m, int area, int limit) {
  // Scales the product of the class sizes down to a similar range whatever the area. For 65536
  // pixels the highest bit is 16, so the shift is 32 - 14 = 18.
  const int shift = std::max(0, 2 * HighestBit(static_cast<uint32_t>(area)) - 14);
  // Both counts start at 1 so that neither mean can divide by zero, even when one class is empty.
  uint64_t lowCount = 1;
  uint64_t lowSum = 0;
  uint64_t upCount = 1;
  uint64_t upSum = 0;
  for (int v = 0; v <= m; ++v) {
    upCount += hist[v];
    upSum += static_cast<uint64_t>(v) * hist[v];
  }
  uint64_t best = 0;
  uint64_t mu0 = 0;
  uint64_t mu1 = upSum / upCount;
  int threshold = 2048;
  // Bins are taken in pairs, so candidates are odd and magnitude t itself falls in the lower
  // class. At t = 5 the pair just moved down is 4 and 5.
  for (int t = 1; t < limit; t += 2) {
    // An empty pair leaves both classes as they were, so it could not beat the score already
    // found.
    if (hist[t - 1] == 0 && hist[t] == 0) continue;
    const uint64_t c = hist[t - 1] + hist[t];
    const uint64_t s = static_cast<uint64_t>(t - 1) * hist[t - 1] + static_cast<uint64_t>(t) * hist[t];
    lowCount += c;
    lowSum += s;
    upCount -= c;
    upSum -= s;
    const uint64_t m0 = lowSum / lowCount;
    const uint64_t m1 = upSum / upCount;
    const int64_t d = static_cast<int64_t>(m1) - static_cast<int64_t>(m0);
    const uint64_t score = ((lowCount * upCount) >> shift) * (static_cast<uint64_t>(d * d) >> 4);
    // The strict comparison keeps the lowest threshold among equal scores; changing it to >= could
    // alter bits of the result.
    if (score > best) {
      best = score;
      threshold = t;
      mu0 = m0;
      mu1 = m1;
    }
  }
  return {threshold, static_cast<int64_t>(mu1) - static_cast<int64_t>(mu0)};
}

using WindowFn = int32_t (*)(const uint8_t*, int, int, const CardBox&, uint8_t*, int, int, int,
                             const CardBox&);

// Shared driver for the edge map and the edge mask: it allocates one bitmap for the box and lets
// fn fill it window by window. On success the caller owns the bitmap and releases it with
// std::free; on failure *out stays null.
int32_t RunWindows(const uint8_t* grey, int width, int height, const CardBox& box, uint8_t** out,
                   WindowFn fn) {
  *out = nullptr;
  // Only the order of the box's sides is tested, not whether it lies in the image. BinariseBlocks
  // clips its boxes before it comes here.
  if (grey == nullptr || width < 1 || height < 1 || box.right < box.left || box.bottom < box.top)
    return kCardBadArgument;
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  const int stride = BilevelStride(bw);
  // The window functions only set bits and leave the others alone, so the bitmap has to start out
  // zeroed.
  auto* map = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * bh, 1));
  if (map == nullptr) return kCardNoMemory;
  for (const CardWindow& w : WindowGrid(bw, bh)) {
    // The grid counts from the box's corner while the window functions read image coordinates, so
    // both rectangles are shifted. The box's corner then goes along as the margin, which puts it
    // at bit (0, 0) of the bitmap.
    const CardBox win{static_cast<int16_t>(w.window.left + box.left),
                      static_cast<int16_t>(w.window.top + box.top),
                      static_cast<int16_t>(w.window.right + box.left),
                      static_cast<int16_t>(w.window.bottom + box.top)};
    const CardBox outBox{static_cast<int16_t>(w.output.left + box.left),
                         static_cast<int16_t>(w.output.top + box.top),
                         static_cast<int16_t>(w.output.right + box.left),
                         static_cast<int16_t>(w.output.bottom + box.top)};
    const int32_t rc = fn(grey, width, height, win, map, stride, box.left, box.top, outBox);
    if (rc != 0) {
      std::free(map);
      return rc;
    }
  }
  *out = map;
  return 0;
}

}  // namespace

// Splits an area into windows to be analysed and smaller output parts that tile it exactly. For
// 600 x 300 there are 3 x 2 windows with steps of 200 and 150; across, the windows are 0-207,
// 200-407 and 400-599, and the outputs 0-203, 204-403 and 404-599.
std::vector<CardWindow> WindowGrid(int bw, int bh) {
  std::vector<CardWindow> grid;
  // The test is on area, not on sides, so a long strip such as 2000 x 30 stays in one window. The
  // product is taken in 64 bits to avoid overflow.
  if (static_cast<int64_t>(bw) * bh <= 65536) {
    const CardBox all{0, 0, static_cast<int16_t>(bw - 1), static_cast<int16_t>(bh - 1)};
    grid.push_back({all, all});
    return grid;
  }
  const int nx = (bw + kTile - 1) / kTile;
  const int ny = (bh + kTile - 1) / kTile;
  // Rounding the step up makes nx steps cover the full width; the last window is then clipped to
  // the edge below.
  const int tw = (bw + nx - 1) / nx;
  const int th = (bh + ny - 1) / ny;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      CardWindow w{};
      const int x0 = i * tw;
      const int y0 = j * th;
      const int x1 = std::min(x0 + tw + kOverlap - 1, bw - 1);
      const int y1 = std::min(y0 + th + kOverlap - 1, bh - 1);
      w.window = {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                  static_cast<int16_t>(y1)};
      // Sides on the edge of the area are not trimmed, since no neighbouring window would supply
      // those pixels.
      w.output = {static_cast<int16_t>(i > 0 ? x0 + kInner : x0),
                  static_cast<int16_t>(j > 0 ? y0 + kInner : y0),
                  static_cast<int16_t>(i < nx - 1 ? x1 - kInner : x1),
                  static_cast<int16_t>(j < ny - 1 ? y1 - kInner : y1)};
      grid.push_back(w);
    }
  return grid;
}

// Fills gx with right minus left and gy with below minus above, weighted 1-2-1, in window
// coordinates. Each lies within -1020 to 1020, so int16_t is enough and the sum of the two
// absolute values is at most 2040.
int32_t SobelGradients(const uint8_t* grey, int width, int height, const CardBox& window,
                            std::vector<int16_t>& gx, std::vector<int16_t>& gy) {
  if (grey == nullptr || width < 1 || height < 1) return kCardBadArgument;
  const int w = WindowW(window);
  const int h = WindowH(window);
  if (w < 1 || h < 1) return kCardBadArgument;
  try {
    gx.assign(static_cast<size_t>(w) * h, 0);
    gy.assign(static_cast<size_t>(w) * h, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  // Too small for a 3 x 3 neighbourhood: the gradients stay zero and the call still succeeds. In
  // larger windows the outermost rows and columns stay zero for the same reason.
  if (w < 3 || h < 3) return 0;
  for (int y = 1; y < h - 1; ++y) {
    const uint8_t* a = grey + static_cast<size_t>(window.top + y - 1) * width + window.left;
    const uint8_t* b = a + width;
    const uint8_t* c = b + width;
    int16_t* ox = gx.data() + static_cast<size_t>(y) * w;
    int16_t* oy = gy.data() + static_cast<size_t>(y) * w;
    for (int x = 1; x < w - 1; ++x) {
      ox[x] = static_cast<int16_t>((a[x + 1] + 2 * b[x + 1] + c[x + 1]) - (a[x - 1] + 2 * b[x - 1] + c[x - 1]));
      oy[x] = static_cast<int16_t>((c[x - 1] + 2 * c[x] + c[x + 1]) - (a[x - 1] + 2 * a[x] + a[x + 1]));
    }
  }
  return 0;
}

// Derives the two edge thresholds from the window's own gradients. A high value of 2048 lies above
// the largest possible magnitude, 2040, and so means that the window has no edges; CannyWindow
// stops on it.
int32_t CannyThresholds(const int16_t* gx, const int16_t* gy, int width, int height,
                             int* high, int* low) {
  *high = 2048;
  *low = 0;
  if (gx == nullptr || gy == nullptr || width < 1 || height < 1) return kCardBadArgument;
  // 2048 bins cover magnitudes up to 2040, so the histogram needs no range check on v.
  std::vector<uint32_t> hist(2048, 0);
  int m = 0;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) {
    const int v = std::abs(gx[i]) + std::abs(gy[i]);
    ++hist[v];
    m = std::max(m, v);
  }
  if (m < 50) return 0;
  // Magnitudes above 800 are left out of the statistics, so a few very strong edges cannot pull
  // the upper mean and the threshold with them.
  m = std::min(m, 800);
  const OtsuResult o = OtsuOfMagnitudes(hist.data(), m, width * height, std::min(m - 1, 400));
  if (o.spread < 50) {
    *high = 2048;
  } else {
    *high = o.threshold;
  }
  *low = static_cast<int>(*high * 0.3333);
  return 0;
}

// Marks thin edges in one window: gradients, thresholds, thinning to local maxima, then growth
// from strong pixels into connected weaker ones. The whole window is analysed but only its output
// part is written.
int32_t CannyWindow(const uint8_t* grey, int width, int height, const CardBox& window,
                         uint8_t* map, int stride, int xMargin, int yMargin,
                         const CardBox& output) {
  std::vector<int16_t> gx;
  std::vector<int16_t> gy;
  int32_t rc = SobelGradients(grey, width, height, window, gx, gy);
  if (rc != 0) return rc;
  const int w = WindowW(window);
  const int h = WindowH(window);
  int high = 2048;
  int low = 0;
  rc = CannyThresholds(gx.data(), gy.data(), w, h, &high, &low);
  if (rc != 0) return rc;
  // The bitmap is left untouched, which for the zeroed one from RunWindows means no edges here.
  if (high >= 2048) return 0;
  std::vector<int16_t> mag;
  // 0 nothing, 1 candidate, 2 seed (edge).
  std::vector<uint8_t> state;
  try {
    mag.resize(gx.size());
    state.assign(gx.size(), 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (size_t i = 0; i < gx.size(); ++i) mag[i] = static_cast<int16_t>(std::abs(gx[i]) + std::abs(gy[i]));
  std::vector<int> stack;
  for (int y = 1; y < h - 1; ++y) {
    bool prevSeed = false;
    for (int x = 1; x < w - 1; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const int m = mag[i];
      if (m <= low) {
        prevSeed = false;
        continue;
      }
      const int ax = std::abs(gx[i]);
      const int ay = std::abs(gy[i]);
      int n1;
      int n2;
      // The gradient's direction is sorted into four sectors without division: 13573 / 32768 is
      // tan 22.5 degrees and 79109 / 32768 is tan 67.5 degrees. A mostly horizontal gradient is
      // compared with its left and right neighbours, a mostly vertical one with those above and
      // below.
      if (static_cast<int64_t>(ay) * 32768 < static_cast<int64_t>(ax) * 13573) {
        n1 = mag[i - 1];
        n2 = mag[i + 1];
      } else if (static_cast<int64_t>(ay) * 32768 > static_cast<int64_t>(ax) * 79109) {
        n1 = mag[i - w];
        n2 = mag[i + w];
      } else if ((gx[i] < 0) == (gy[i] < 0)) {
        n1 = mag[i - w - 1];
        n2 = mag[i + w + 1];
      } else {
        n1 = mag[i - w + 1];
        n2 = mag[i + w - 1];
      }
      // Strict on one side and not on the other, so of two equal neighbours across an edge exactly
      // one survives. With both tests strict, such an edge would vanish.
      if (!(m > n1 && m >= n2)) {
        prevSeed = false;
        continue;
      }
      // A strong pixel directly right of or below a seed is stored as a candidate only. The growth
      // below reaches it from that seed anyway, so this keeps the stack short without changing the
      // result.
      if (m > high && !prevSeed && state[i - w] != 2) {
        state[i] = 2;
        stack.push_back(static_cast<int>(i));
        prevSeed = true;
      } else {
        state[i] = 1;
        prevSeed = false;
      }
    }
  }
  // Spreads from the seeds to candidates over all eight neighbours. A pixel is marked 2 before it
  // is pushed, so none is pushed twice and the loop ends; candidates left at 1 touch no edge and
  // are dropped.
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int y = i / w;
    const int x = i % w;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int yy = y + dy;
        const int xx = x + dx;
        if (yy < 0 || yy >= h || xx < 0 || xx >= w) continue;
        const size_t k = static_cast<size_t>(yy) * w + xx;
        if (state[k] == 1) {
          state[k] = 2;
          stack.push_back(static_cast<int>(k));
        }
      }
  }
  // State is indexed from the window's corner and the bitmap from the margins, so each pixel is
  // converted twice.
  for (int y = output.top; y <= output.bottom; ++y)
    for (int x = output.left; x <= output.right; ++x)
      if (state[static_cast<size_t>(y - window.top) * w + (x - window.left)] == 2)
        SetBit(map, stride, x - xMargin, y - yMargin);
  return 0;
}

int32_t EdgeMap(const uint8_t* grey, int width, int height, const CardBox& box,
                     uint8_t** map) {
  return RunWindows(grey, width, height, box, map, CannyWindow);
}

// Uses the sum of absolute values as magnitude, the same measure as CannyWindow, so both work on
// the 0 to 2040 scale.
int32_t GradientMagnitude(const uint8_t* grey, int width, int height, const CardBox& window,
                               std::vector<int16_t>& magnitude) {
  std::vector<int16_t> gx;
  std::vector<int16_t> gy;
  const int32_t rc = SobelGradients(grey, width, height, window, gx, gy);
  if (rc != 0) return rc;
  try {
    magnitude.resize(gx.size());
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (size_t i = 0; i < gx.size(); ++i)
    magnitude[i] = static_cast<int16_t>(std::abs(gx[i]) + std::abs(gy[i]));
  return 0;
}

// Finds the split between weak and strong magnitudes for the edge mask. Unlike CannyThresholds it
// does not cap the values at 800, and it lets candidates run up to 500.
int32_t MaskThreshold(const int16_t* magnitude, int width, int height, int* threshold) {
  *threshold = 2048;
  if (magnitude == nullptr || width < 1 || height < 1) return kCardBadArgument;
  std::vector<uint32_t> hist(2048, 0);
  int m = 0;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) {
    ++hist[magnitude[i]];
    m = std::max<int>(m, magnitude[i]);
  }
  if (m < 50) return 0;
  // A spread of exactly 50 counts as flat here, whereas CannyThresholds still accepts it; the two
  // comparisons must not be merged.
  const OtsuResult o = OtsuOfMagnitudes(hist.data(), m, width * height, std::min(m, 500));
  *threshold = o.spread <= 50 ? 2048 : o.threshold;
  return 0;
}

// Marks each output pixel whose magnitude exceeds the cut, with no thinning, so that the mask is a
// band along the strokes. ThresholdBlock takes its grey statistics from the pixels under that
// band.
int32_t EdgeMaskWindow(const uint8_t* grey, int width, int height, const CardBox& window,
                            uint8_t* mask, int stride, int xMargin, int yMargin,
                            const CardBox& output) {
  std::vector<int16_t> mag;
  int32_t rc = GradientMagnitude(grey, width, height, window, mag);
  if (rc != 0) return rc;
  const int w = WindowW(window);
  int t = 2048;
  rc = MaskThreshold(mag.data(), w, WindowH(window), &t);
  if (rc != 0) return rc;
  // Three quarters of the threshold, cut to an integer: 101 gives 75. For 2048 the cut is 1536, so
  // a window whose peak is below 50 marks nothing.
  const int cut = static_cast<int>(0.75 * t);
  for (int y = output.top; y <= output.bottom; ++y)
    for (int x = output.left; x <= output.right; ++x)
      if (mag[static_cast<size_t>(y - window.top) * w + (x - window.left)] > cut)
        SetBit(mask, stride, x - xMargin, y - yMargin);
  return 0;
}

int32_t EdgeMask(const uint8_t* grey, int width, int height, const CardBox& box,
                      uint8_t** mask) {
  return RunWindows(grey, width, height, box, mask, EdgeMaskWindow);
}

// Takes 16.16 fixed-point coordinates and blends four pixels with the top 8 bits of each fraction.
// The weights add up to 65536, hence the final shift by 16. With x16 = 0x18000 and y on a row,
// pixels 100 and 200 at columns 1 and 2 give 150.
int SampleBilinear(const uint8_t* grey, int width, int height, int64_t x16, int64_t y16) {
  const int x = static_cast<int>(std::clamp<int64_t>(x16 >> 16, 0, width - 1));
  const int y = static_cast<int>(std::clamp<int64_t>(y16 >> 16, 0, height - 1));
  // At the right and bottom edges the last pixel stands in for its missing neighbour.
  const int x1 = std::min(x + 1, width - 1);
  const int y1 = std::min(y + 1, height - 1);
  const int fx = static_cast<int>((x16 & 0xFFFF) >> 8);
  const int fy = static_cast<int>((y16 & 0xFFFF) >> 8);
  const int p00 = grey[static_cast<size_t>(y) * width + x];
  const int p10 = grey[static_cast<size_t>(y) * width + x1];
  const int p01 = grey[static_cast<size_t>(y1) * width + x];
  const int p11 = grey[static_cast<size_t>(y1) * width + x1];
  return ((256 - fx) * (256 - fy) * p00 + fx * (256 - fy) * p10 + (256 - fx) * fy * p01 +
          fx * fy * p11) >> 16;
}

// Works backwards: each frame pixel in the box is turned about the frame's centre to find the
// point of the scaled image it shows. Pixels that fall outside that image become 255. With r other
// than 1 the value is interpolated twice, once to make the scaled pixel and once to turn it.
int32_t SampleRotatedGrey(const uint8_t* grey, int width, int height, const CardBox& box,
                               int index, float r, SampleCache& cache, int frameWidth,
                               int frameHeight, uint8_t* out) {
  if (grey == nullptr || out == nullptr || width < 1 || height < 1 || index < 0 || index > 40)
    return kCardBadArgument;
  const int64_t c = Card_SkewTables().cosine[index];
  const int64_t s = Card_SkewTables().sine[index];
  const int sw = r == 1.0f ? width : static_cast<int>(width * r);
  const int shh = r == 1.0f ? height : static_cast<int>(height * r);
  int64_t step = 65536;
  if (r != 1.0f) {
    // The caller has to size the cache for the scaled image beforehand. Zero is tested first
    // because the step divides by r.
    if (r == 0.0f || cache.values.size() < static_cast<size_t>(sw) * shh) return kCardBadArgument;
    // The source distance per scaled pixel in 16.16, one unit above the truncated quotient. For r
    // = 0.5 it is 131073, not 131072, and that extra unit affects the bits.
    step = 1 - static_cast<int64_t>(std::trunc(-65536.0 / r));
  }
  // Computes a scaled pixel on first use and keeps it for later windows and blocks. The separate
  // flags are needed because 0 is a valid grey. A cache is therefore good for one image and one
  // scale only.
  auto scaled = [&](int x, int y) -> int {
    const size_t k = static_cast<size_t>(y) * cache.width + x;
    if (!cache.flags[k]) {
      cache.values[k] = static_cast<uint8_t>(SampleBilinear(grey, width, height, x * step, y * step));
      cache.flags[k] = 1;
    }
    return cache.values[k];
  };
  const int bw = box.right - box.left + 1;
  for (int Y = box.top; Y <= box.bottom; ++Y)
    for (int X = box.left; X <= box.right; ++X) {
      const int64_t dx = X - frameWidth / 2;
      const int64_t dy = Y - frameHeight / 2;
      // Shifting by 15 gives half the width in 16.16, so a width of 1600 puts the centre at 800.0.
      // The angle's cosine and sine are in the same format.
      const int64_t x16 = (static_cast<int64_t>(sw) << 15) + dx * c - dy * s;
      const int64_t y16 = (static_cast<int64_t>(shh) << 15) + dx * s + dy * c;
      int v = 255;
      // The sign is tested before the shifted values, so a point just left of column 0 counts as
      // outside.
      if (x16 >= 0 && y16 >= 0 && (x16 >> 16) < sw && (y16 >> 16) < shh) {
        if (r == 1.0f) {
          v = SampleBilinear(grey, width, height, x16, y16);
        } else {
          const int x0 = static_cast<int>(x16 >> 16);
          const int y0 = static_cast<int>(y16 >> 16);
          const int x1 = std::min(x0 + 1, sw - 1);
          const int y1 = std::min(y0 + 1, shh - 1);
          const int fx = static_cast<int>((x16 & 0xFFFF) >> 8);
          const int fy = static_cast<int>((y16 & 0xFFFF) >> 8);
          v = ((256 - fx) * (256 - fy) * scaled(x0, y0) + fx * (256 - fy) * scaled(x1, y0) +
               (256 - fx) * fy * scaled(x0, y1) + fx * fy * scaled(x1, y1)) >> 16;
        }
      }
      out[static_cast<size_t>(Y - box.top) * bw + (X - box.left)] = static_cast<uint8_t>(v);
    }
  return 0;
}

namespace {

// Least grey value whose cumulative count exceeds (or, with reach, reaches) k.
int CumulativeValue(const uint32_t* hist, uint64_t k, bool reach) {
  uint64_t c = 0;
  for (int v = 0; v < 256; ++v) {
    c += hist[v];
    // With one pixel at grey 10, one at 20 and k = 1, reach answers 10 and the strict form answers
    // 20. The callers depend on which one they ask for.
    if (reach ? c >= k : c > k) return v;
  }
  return 255;
}

// x and y count from the corner of src, while the row length is that of the whole source image.
bool ReadGrey(const uint8_t* grey, int srcWidth, const CardBox& src, int x, int y, int* v) {
  *v = grey[static_cast<size_t>(src.top + y) * srcWidth + src.left + x];
  return true;
}

}  // namespace

// Turns one grey block into ink, guided by the greys under the edge mask. It first looks for
// reasons to call the block uniform, then gives each cell of at most 64 x 64 its own threshold.
// The mask is packed to the block's own width; of output only the left and top are used, to place
// the result in rec.
int32_t ThresholdBlock(const uint8_t* grey, int srcWidth, int srcHeight, const CardBox& src,
                            const uint8_t* mask, uint8_t* rec, int stride, const CardBox& output,
                            int* uniform, int* value, int32_t* ink) {
  *uniform = 0;
  *value = 0;
  *ink = 0;
  if (grey == nullptr || mask == nullptr || rec == nullptr || srcWidth < 1 || srcHeight < 1)
    return kCardBadArgument;
  const int bw = src.right - src.left + 1;
  const int bh = src.bottom - src.top + 1;
  if (bw < 1 || bh < 1) return kCardBadArgument;
  const int mstride = BilevelStride(bw);
  uint32_t hist[256] = {};
  uint64_t n = 0;
  uint64_t total = 0;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      int g;
      ReadGrey(grey, srcWidth, src, x, y, &g);
      total += g;
      if (BitAt(mask, mstride, x, y)) {
        ++hist[g];
        ++n;
      }
    }
  const uint64_t area = static_cast<uint64_t>(bw) * bh;
  // Too few edge pixels to judge from: the block is uniform and its value is the mean of all its
  // greys. A block of 100 x 50 needs more than 5000 / 64 = 78 of them to go on.
  if (n <= (area >> 6)) {
    *uniform = 1;
    *value = static_cast<int>(total / area);
    return 0;
  }
  auto put = [&](int x, int y) {
    SetBit(rec, stride, output.left + x, output.top + y);
    ++*ink;
  };
  int distinct = 0;
  for (uint32_t h : hist) distinct += h != 0;
  // With fewer than ten different greys under the mask the image is close to two-level already, so
  // a fixed cut at 128 replaces the statistics.
  if (distinct < 10) {
    *value = 128;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        int g;
        ReadGrey(grey, srcWidth, src, x, y, &g);
        if (g < 128) put(x, y);
      }
    return 0;
  }
  // The median grey under the mask; edges touch both ink and paper, so it tends to lie between the
  // two.
  const int t0 = CumulativeValue(hist, n / 2, true);
  *value = t0;
  // A median this close to white or black is suspect. The spread is then measured without the
  // outer sixteenth at each end, and a spread under 50 makes the block uniform, its value staying
  // the median and not the mean.
  if (t0 > 210 || t0 < 15) {
    const int lo = CumulativeValue(hist, n / 16, false);
    uint64_t c = 0;
    int hi = 0;
    for (int v = 255; v >= 0; --v) {
      c += hist[v];
      if (c > n / 16) {
        hi = v;
        break;
      }
    }
    if (hi - lo < 50) {
      *uniform = 1;
      return 0;
    }
  }
  // Sides are split into equal cells rather than into 64s with a remainder: a width of 130 gives
  // three cells with a step of 44, covering 44, 44 and 42 columns.
  const int ncx = (bw + 63) / 64;
  const int ncy = (bh + 63) / 64;
  const int cw = (bw + ncx - 1) / ncx;
  const int ch = (bh + ncy - 1) / ncy;
  for (int cy = 0; cy < ncy; ++cy) {
    // The carried threshold starts afresh from the block's median in each row of cells, so it
    // passes from left to right only.
    int prev = t0;
    for (int cx = 0; cx < ncx; ++cx) {
      const int x0 = cx * cw;
      const int y0 = cy * ch;
      const int x1 = std::min(x0 + cw, bw);
      const int y1 = std::min(y0 + ch, bh);
      uint32_t ch_hist[256] = {};
      uint32_t m = 0;
      uint64_t sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          int g;
          ReadGrey(grey, srcWidth, src, x, y, &g);
          sum += g;
          if (BitAt(mask, mstride, x, y)) {
            ++ch_hist[g];
            ++m;
          }
        }
      int t = m > 0 ? CumulativeValue(ch_hist, m / 2, false) : 0;
      // A thirty-second of the nominal cell area, 128 for 64 x 64. Cells cut short at the block's
      // edge are held to the same figure.
      const uint32_t q = static_cast<uint32_t>(cw * ch) >> 5;
      const uint32_t m2 = 2 * (m / 2);
      // Enough edge pixels to use the cell's own median, unless it is extreme and more than 19
      // away from the carried one. Only cells with over twice the required amount pass their
      // threshold on.
      if (q < m2) {
        if (std::abs(t - prev) > 19 && (t > 190 || t < 30)) t = prev;
        if (2 * q < m2) prev = t;
      } else if (m2 < 33) {
        const uint64_t cells = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
        const int mean = static_cast<int>(sum / cells);
        t = mean >= prev - 15 ? 0 : 255;
      }
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          int g;
          ReadGrey(grey, srcWidth, src, x, y, &g);
          // Strictly darker than the threshold, so threshold 0 draws nothing and a pure white 255
          // stays paper even in a filled cell.
          if (g < t) put(x, y);
        }
    }
  }
  return 0;
}

// Scales a box with the fixed-point blend of SampleBilinear. Output rows are packed at the
// truncated width, so a box 201 wide at r = 0.5 gives rows of 100 bytes. Neighbours are limited by
// the image and not by the box, so the blend may read just beyond the box.
int32_t ResampleGrey(const uint8_t* grey, int width, int height, const CardBox& box, float r,
                          uint8_t* out, int* outWidth, int* outHeight) {
  *outWidth = 0;
  *outHeight = 0;
  if (grey == nullptr || out == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (r == 0.0f) return kCardBadArgument;
  const double inv = -65536.0 / r;
  // Refuses a scale so large that the source step would shrink to nothing.
  if (std::fabs(inv) < 1e-6) return kCardBadArgument;
  const int64_t step = 1 - static_cast<int64_t>(std::trunc(inv));
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  const int w = static_cast<int>(bw * r);
  const int h = static_cast<int>(bh * r);
  for (int y = 0; y < h; ++y) {
    const int64_t py = static_cast<int64_t>(y) * step;
    const int sy = std::min<int>(box.top + static_cast<int>(py >> 16), height - 1);
    const int sy1 = std::min(sy + 1, height - 1);
    const int fy = static_cast<int>((py & 0xFFFF) >> 8);
    for (int x = 0; x < w; ++x) {
      const int64_t px = static_cast<int64_t>(x) * step;
      const int sx = std::min<int>(box.left + static_cast<int>(px >> 16), width - 1);
      const int sx1 = std::min(sx + 1, width - 1);
      const int fx = static_cast<int>((px & 0xFFFF) >> 8);
      const int p00 = grey[static_cast<size_t>(sy) * width + sx];
      const int p10 = grey[static_cast<size_t>(sy) * width + sx1];
      const int p01 = grey[static_cast<size_t>(sy1) * width + sx];
      const int p11 = grey[static_cast<size_t>(sy1) * width + sx1];
      out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(
          ((256 - fx) * (256 - fy) * p00 + fx * (256 - fy) * p10 + (256 - fx) * fy * p01 +
           fx * fy * p11) >> 16);
    }
  }
  *outWidth = w;
  *outHeight = h;
  return 0;
}

int32_t ScaleBlock(const uint8_t* grey, int width, int height, const CardBox& box, float r,
                        uint8_t* out, int* outWidth, int* outHeight) {
  return ResampleGrey(grey, width, height, box, r, out, outWidth, outHeight);
}

namespace {

// Samples, masks and thresholds one window of a rotated block.
int32_t RotatedWindow(uint8_t* rec, int stride, const CardBox& win, const CardBox& out,
                      const uint8_t* grey, int width, int height, int index,
                      SampleCache& cache, float r, int frameW, int frameH, int* uniform,
                      int* value, int32_t* ink) {
  const int w = win.right - win.left + 1;
  const int h = win.bottom - win.top + 1;
  std::vector<uint8_t> sample;
  std::vector<uint8_t> mask;
  try {
    sample.resize(static_cast<size_t>(w) * h);
    mask.assign(static_cast<size_t>(BilevelStride(w)) * h, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int32_t rc = SampleRotatedGrey(grey, width, height, win, index, r, cache, frameW, frameH,
                                      sample.data());
  if (rc != 0) return rc;
  // The sample starts at the window's corner, so window and output are both restated relative to
  // it from here on.
  const CardBox all{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  const CardBox outRel{static_cast<int16_t>(out.left - win.left), static_cast<int16_t>(out.top - win.top),
                       static_cast<int16_t>(out.right - win.left),
                       static_cast<int16_t>(out.bottom - win.top)};
  // The mask is made from the whole window, overlap included, so gradients at the output's border
  // have real neighbours; the zero gradients at the window's rim fall outside it on trimmed sides.
  rc = EdgeMaskWindow(sample.data(), w, h, all, mask.data(), BilevelStride(w), 0, 0, all);
  if (rc != 0) return rc;
  // Threshold only the output part: its grey and mask, cut from the window.
  const int ow = outRel.right - outRel.left + 1;
  const int oh = outRel.bottom - outRel.top + 1;
  // ThresholdBlock derives the mask's stride from the width of the block it is given, so the
  // output part has to be repacked at its own width.
  std::vector<uint8_t> outMask;
  try {
    outMask.assign(static_cast<size_t>(BilevelStride(ow)) * oh, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x)
      if (BitAt(mask.data(), BilevelStride(w), x + outRel.left, y + outRel.top))
        SetBit(outMask.data(), BilevelStride(ow), x, y);
  return ThresholdBlock(sample.data(), w, h, outRel, outMask.data(), rec, stride, out,
                             uniform, value, ink);
}

}  // namespace

// Binarises one block of a turned card straight into rec. The box comes in at full scale and
// leaves scaled by r and clipped to the frame. Tiles are thresholded separately, and uniform ones
// are settled only once all have been seen.
int32_t ThresholdRotatedBlock(uint8_t* rec, int recWidth, int recHeight, CardBox* box,
                                   int stride, const uint8_t* grey, int width, int height,
                                   int angleIndex, SampleCache& cache, float r,
                                   int* uniform, int32_t* ink) {
  *uniform = 0;
  *ink = 0;
  if (rec == nullptr || grey == nullptr || box == nullptr || width < 1 || height < 1)
    return kCardBadArgument;
  const int bw = box->right - box->left + 1;
  const int bh = box->bottom - box->top + 1;
  int left = static_cast<int>(box->left * r);
  int top = static_cast<int>(box->top * r);
  int w = static_cast<int>(bw * r);
  int h = static_cast<int>(bh * r);
  left = std::clamp(left, 0, recWidth - 1);
  top = std::clamp(top, 0, recHeight - 1);
  w = std::min(w, recWidth - left);
  h = std::min(h, recHeight - top);
  // Nothing of the block is left inside the frame. The box is still unchanged at this point, and
  // BinariseBlocks answers this code by skipping the block.
  if (w < 1 || h < 1) return kCardBadArgument;
  *box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w - 1),
          static_cast<int16_t>(top + h - 1)};
  struct TileResult {
    CardBox out;
    int uniform;
    int value;
  };
  std::vector<TileResult> tiles;
  bool allUniform = true;
  for (const CardWindow& cw : WindowGrid(w, h)) {
    const CardBox win{static_cast<int16_t>(cw.window.left + left), static_cast<int16_t>(cw.window.top + top),
                      static_cast<int16_t>(cw.window.right + left),
                      static_cast<int16_t>(cw.window.bottom + top)};
    const CardBox out{static_cast<int16_t>(cw.output.left + left), static_cast<int16_t>(cw.output.top + top),
                      static_cast<int16_t>(cw.output.right + left),
                      static_cast<int16_t>(cw.output.bottom + top)};
    int u = 0;
    int v = 0;
    int32_t n = 0;
    const int32_t rc = RotatedWindow(rec, stride, win, out, grey, width, height, angleIndex, cache,
                                     r, recWidth, recHeight, &u, &v, &n);
    if (rc != 0) return rc;
    *ink += n;
    tiles.push_back({out, u, v});
    allUniform = allUniform && u != 0;
  }
  if (allUniform) {
    *uniform = 1;
    return 0;
  }
  // A uniform tile has drawn nothing so far. If its value is below that of the first tile that is
  // not uniform it is filled solid, otherwise it stays paper. With 120 as reference, a uniform
  // tile of 60 becomes ink and one of 200 does not.
  if (tiles.size() > 1) {
    int v = 0;
    for (const TileResult& t : tiles)
      if (!t.uniform) {
        v = t.value;
        break;
      }
    for (const TileResult& t : tiles) {
      if (!t.uniform || t.value >= v) continue;
      for (int y = t.out.top; y <= t.out.bottom; ++y)
        for (int x = t.out.left; x <= t.out.right; ++x) {
          // Counts a pixel only when it was not yet set, so the ink total matches the bits.
          if (!BitAt(rec, stride, x, y)) ++*ink;
          SetBit(rec, stride, x, y);
        }
    }
  }
  return 0;
}

// Turns light-on-dark blocks into dark-on-light ones within rec. The block boxes must already be
// in rec coordinates, which is why BinariseBlocks calls this after its loop has rewritten them.
void FixInverseBlocks(uint8_t* rec, int recWidth, int recHeight, LayoutRegion* blocks) {
  if (rec == nullptr) return;
  const int stride = BilevelStride(recWidth);
  for (LayoutRegion* b = blocks; b != nullptr; b = b->next) {
    const int l = std::max<int>(0, b->left);
    const int t = std::max<int>(0, b->top);
    const int r = std::min<int>(recWidth - 1, b->right);
    const int btm = std::min<int>(recHeight - 1, b->bottom);
    if (r < l || btm < t) continue;
    int full = 0;
    int empty = 0;
    for (int y = t; y <= btm; ++y)
      for (int k = l >> 3; k <= r >> 3; ++k) {
        const uint8_t v = rec[static_cast<size_t>(y) * stride + k];
        full += v == 0xFF;
        empty += v == 0x00;
      }
    // Inverse means more solid bytes than empty ones, yet at least one empty. A fully solid block
    // has none and is left as it is.
    if (!(full > empty && empty > 0)) continue;
    const int width = r - l + 1;
    const int32_t area = width * (btm - t + 1);
    // Done before any bit changes: what was blank in the box is counted as ink from now on.
    b->inkCount = area - b->inkCount;
    const int a = RowInk(rec, stride, t, l, r);
    const int z = RowInk(rec, stride, btm, l, r);
    const int half = width / 2;
    auto invert = [&](int x, int y0, int y1) {
      // The leftmost pixel sits in the highest bit, so x = 10 flips 0x20 in byte 1.
      for (int y = y0; y <= y1; ++y)
        rec[static_cast<size_t>(y) * stride + (x >> 3)] ^= static_cast<uint8_t>(0x80 >> (x & 7));
    };
    // Ink fills at least half of both the top and the bottom row, so the dark ground reaches both
    // edges and the whole box is flipped.
    if (a >= half && z >= half) {
      for (int y = t; y <= btm; ++y)
        for (int x = l; x <= r; ++x) invert(x, y, y);
      continue;
    }
    // Otherwise each column is flipped only from its first to its last ink on the sides where the
    // edge row is mostly blank, so the paper around the dark shape does not turn into ink. A
    // column without ink ends with y0 above y1 and is left alone.
    for (int x = l; x <= r; ++x) {
      int y0 = t;
      int y1 = btm;
      if (a < half) {
        while (y0 <= btm && !BitAt(rec, stride, x, y0)) ++y0;
      }
      if (z < half) {
        while (y1 >= t && !BitAt(rec, stride, x, y1)) --y1;
      }
      if (y0 <= y1) invert(x, y0, y1);
    }
  }
}

// Binarises up to count blocks of the list into one new page bitmap and updates each block's box,
// level and ink count. Upright pages are scaled and masked per block; turned ones go through
// ThresholdRotatedBlock, which samples the source itself.
int32_t BinariseBlocks(int recWidth, int recHeight, LayoutRegion* blocks, int count,
                            int angleIndex, const uint8_t* grey, int width, int height, float r,
                            uint8_t** rec) {
  *rec = nullptr;
  if (grey == nullptr || width < 1 || height < 1 || recWidth < 1 || recHeight < 1 || count < 0)
    return kCardBadArgument;
  const int stride = BilevelStride(recWidth);
  auto* image = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * recHeight, 1));
  if (image == nullptr) return kCardNoMemory;
  std::vector<uint8_t> work;
  SampleCache cache;
  const bool upright = Card_IsUprightIndex(angleIndex);
  try {
    // One buffer serves all the blocks in turn, so it is sized for the larger of the frame and the
    // whole scaled image.
    if (r != 1.0f)
      work.resize(std::max<size_t>(static_cast<size_t>(recWidth) * recHeight,
                                   static_cast<size_t>(width * r + 1) * static_cast<size_t>(height * r + 1)));
    // Only turned and scaled pages use the cache. It outlives the loop's passes, so blocks that
    // overlap share their scaled pixels.
    if (!upright && r != 1.0f) {
      cache.width = static_cast<int>(width * r);
      cache.height = static_cast<int>(height * r);
      cache.values.resize(static_cast<size_t>(cache.width) * cache.height);
      cache.flags.assign(static_cast<size_t>(cache.width) * cache.height, 0);
    }
  } catch (const std::bad_alloc&) {
    std::free(image);
    return kCardNoMemory;
  }
  int met = 0;
  int32_t rc = 0;
  // A skipped block still counts as met, because continue also runs the increment. It keeps its
  // old box, level and ink count.
  for (LayoutRegion* b = blocks; b != nullptr && met < count; b = b->next, ++met) {
    int uniform = 0;
    int value = 0;
    int32_t ink = 0;
    if (upright) {
      CardBox src = b->Box();
      const uint8_t* source = grey;
      int sw = width;
      int sh = height;
      src.left = std::max<int16_t>(src.left, 0);
      src.top = std::max<int16_t>(src.top, 0);
      src.right = std::min<int>(src.right, width - 1);
      src.bottom = std::min<int>(src.bottom, height - 1);
      if (src.right < src.left || src.bottom < src.top) continue;
      if (r != 1.0f) {
        int w2 = 0;
        int h2 = 0;
        rc = ScaleBlock(grey, width, height, src, r, work.data(), &w2, &h2);
        if (rc != 0) break;
        int left = static_cast<int>(src.left * r);
        int top = static_cast<int>(src.top * r);
        w2 = std::min(w2, recWidth - left);
        h2 = std::min(h2, recHeight - top);
        if (w2 < 1 || h2 < 1) continue;
        b->SetBox({static_cast<int16_t>(left), static_cast<int16_t>(top),
                   static_cast<int16_t>(left + w2 - 1), static_cast<int16_t>(top + h2 - 1)});
        source = work.data();
        // The row length must be the width ScaleBlock wrote, not w2, which may have been clipped
        // to the frame since. Using w2 would shear the block.
        sw = static_cast<int>((src.right - src.left + 1) * r);
        sh = h2;
        src = {0, 0, static_cast<int16_t>(w2 - 1), static_cast<int16_t>(h2 - 1)};
      } else {
        src.right = std::min<int>(src.right, recWidth - 1);
        src.bottom = std::min<int>(src.bottom, recHeight - 1);
        if (src.right < src.left || src.bottom < src.top) continue;
        b->SetBox(src);
      }
      uint8_t* mask = nullptr;
      // The mask covers just src and is packed to its width, as ThresholdBlock expects; it is
      // released right after use, before the result is tested.
      rc = EdgeMask(source, sw, sh, src, &mask);
      if (rc != 0) break;
      rc = ThresholdBlock(source, sw, sh, src, mask, image, stride, b->Box(), &uniform,
                               &value, &ink);
      std::free(mask);
      if (rc != 0) break;
    } else {
      CardBox box = b->Box();
      rc = ThresholdRotatedBlock(image, recWidth, recHeight, &box, stride, grey, width,
                                      height, angleIndex, cache, r, &uniform, &ink);
      // A block that falls outside the frame is no reason to fail the page, so the code is reset;
      // any other error ends the loop.
      if (rc == kCardBadArgument) {
        rc = 0;
        continue;
      }
      if (rc != 0) break;
      b->SetBox(box);
    }
    b->level = static_cast<int16_t>(uniform);
    b->inkCount = ink;
  }
  // The list ended before count blocks were met, so the caller's count and list disagree.
  if (rc == 0 && met < count) rc = kCardBadArgument;
  // Needs all boxes and ink counts in their final form. The bitmap is handed over below even when
  // rc is not 0, so the caller releases it with std::free in that case too.
  if (rc == 0) FixInverseBlocks(image, recWidth, recHeight, blocks);
  *rec = image;
  return rc;
}

}  // namespace reference
