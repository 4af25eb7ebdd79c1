/*
 * Turns a box of a grey image into 1-bit maps: thin edges by the Canny method, or a mask of strong
 * gradients. RunWindows splits the box with Card_WindowGrid and hands each window to
 * Card_CannyWindow or Card_EdgeMaskWindow, which compute Sobel magnitudes, derive a threshold from
 * that window's own histogram and OR their bits into the shared map. The working buffers in
 * CardScratch are reused from window to window, so one scratch can serve one call at a time. SSE2
 * paths stand beside plain loops that give the same bits.
 */
#include "EdgeMap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bizcardx/Card50.h"

namespace {

constexpr int kTile = 256;
// Neighbouring windows share 8 pixels, and each gives up 4 of them at the seam. The outermost
// pixels of a window have no gradient, so its output must stay clear of them.
constexpr int kOverlap = 8;
constexpr int kInner = 4;

// Zero is handled apart because the builtin is undefined for it. 65536 gives 16.
int HighestBit(uint32_t v) { return v == 0 ? 0 : 31 - __builtin_clz(v); }

int WindowW(const CardBox& w) { return w.right - w.left + 1; }
int WindowH(const CardBox& w) { return w.bottom - w.top + 1; }

// Otsu over a magnitude histogram as the edge and mask thresholds use it.
struct OtsuResult {
  int threshold;
  int64_t spread;  // mu1 - mu0 at the threshold
};

OtsuResult OtsuOfMagnitudes(const uint32_t* hist, int m, int area, int limit) {
  // Scales the product of the two counts down to roughly 14 bits, so that multiplying by the
  // squared distance stays well within 64 bits. An area of 65536 gives 2 * 16 - 14 = 18; an area
  // of 100 needs no shift.
  const int shift = std::max(0, 2 * HighestBit(static_cast<uint32_t>(area)) - 14);
  // Both counts start at 1 so that an empty class never causes a division by zero.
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
  // Sobel magnitudes reach at most 2040, so 2048 means that nothing passes. It stays in place when
  // no split scores above zero.
  int threshold = 2048;
  // Two bins move to the lower class at each step, so a threshold is an odd number and belongs to
  // the lower class itself: t = 1 moves bins 0 and 1.
  for (int t = 1; t < limit; t += 2) {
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
    // On equal scores the lowest threshold wins.
    if (score > best) {
      best = score;
      threshold = t;
      mu0 = m0;
      mu1 = m1;
    }
  }
  return {threshold, static_cast<int64_t>(mu1) - static_cast<int64_t>(mu0)};
}

using WindowFn = int32_t (*)(CardScratch&, const uint8_t*, int, int, const CardBox&, uint8_t*, int, int, int,
                             const CardBox&);

// The box must lie inside the picture, because the window functions read at its coordinates
// unchecked. On success the caller owns the map and releases it with free; on failure the output
// pointer stays null.
int32_t RunWindows(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, uint8_t** out,
                   WindowFn fn) {
  *out = nullptr;
  if (grey == nullptr || width < 1 || height < 1 || box.right < box.left || box.bottom < box.top)
    return kCardBadArgument;
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  const int stride = BilevelStride(bw);
  // Zeroed memory is required, since the windows only ever set bits and leave the rest as they
  // are.
  auto* map = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * bh, 1));
  if (map == nullptr) return kCardNoMemory;
  for (const CardWindow& w : Card_WindowGrid(bw, bh)) {
    // The grid counts from the box's corner, while the window functions expect picture
    // coordinates. They get the box's corner as well, to subtract when addressing the map.
    const CardBox win{static_cast<int16_t>(w.window.left + box.left),
                      static_cast<int16_t>(w.window.top + box.top),
                      static_cast<int16_t>(w.window.right + box.left),
                      static_cast<int16_t>(w.window.bottom + box.top)};
    const CardBox outBox{static_cast<int16_t>(w.output.left + box.left),
                         static_cast<int16_t>(w.output.top + box.top),
                         static_cast<int16_t>(w.output.right + box.left),
                         static_cast<int16_t>(w.output.bottom + box.top)};
    const int32_t rc = fn(scratch, grey, width, height, win, map, stride, box.left, box.top, outBox);
    if (rc != 0) {
      std::free(map);
      return rc;
    }
  }
  *out = map;
  return 0;
}

}  // namespace

namespace {

bool ProcessorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

std::atomic<int>& Avx2Switch() {
  // Initialised once, on first use, from what the processor offers.
  static std::atomic<int> on{ProcessorHasAvx2() ? 1 : 0};
  return on;
}

}  // namespace

// Relaxed order is enough because the flag guards no other data.
bool Card_UsesAvx2() { return Avx2Switch().load(std::memory_order_relaxed) != 0; }

void Card_UseAvx2(bool on) {
  // A request to turn it on has no effect on a processor without AVX2.
  Avx2Switch().store(on && ProcessorHasAvx2() ? 1 : 0, std::memory_order_relaxed);
}

std::vector<CardWindow> Card_WindowGrid(int bw, int bh) {
  std::vector<CardWindow> grid;
  // Up to 65536 pixels are one window without seams; the product is taken in 64 bits so that large
  // boxes do not overflow.
  if (static_cast<int64_t>(bw) * bh <= 65536) {
    const CardBox all{0, 0, static_cast<int16_t>(bw - 1), static_cast<int16_t>(bh - 1)};
    grid.push_back({all, all});
    return grid;
  }
  const int nx = (bw + kTile - 1) / kTile;
  const int ny = (bh + kTile - 1) / kTile;
  // Rounded up so that the tiles cover the whole width. A 600 x 400 box gives 3 x 2 tiles of 200 x
  // 200.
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
      // Outputs meet without gap or overlap. For a width of 600 the windows span 0-207, 200-407
      // and 400-599, and their outputs 0-203, 204-403 and 404-599. The box's outer edges keep
      // their full extent.
      w.output = {static_cast<int16_t>(i > 0 ? x0 + kInner : x0),
                  static_cast<int16_t>(j > 0 ? y0 + kInner : y0),
                  static_cast<int16_t>(i < nx - 1 ? x1 - kInner : x1),
                  static_cast<int16_t>(j < ny - 1 ? y1 - kInner : y1)};
      grid.push_back(w);
    }
  return grid;
}

namespace {

constexpr int kBins = 2048;

// Each byte with its bits in reverse order: movemask puts the leftmost pixel
// in the lowest bit, the 1-bit images want it in the highest.
struct ReversedBits {
  uint8_t v[256];
  constexpr ReversedBits() : v{} {
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int b = 0; b < 8; ++b)
        if (i & (1 << b)) r |= 0x80 >> b;
      v[i] = static_cast<uint8_t>(r);
    }
  }
};
constexpr ReversedBits kReversed;

// Pixels up to the next byte boundary, then whole sixteens by sixteen(i)
// (a 16-bit movemask), then the rest by pick(i).
template <typename Pick, typename Sixteen>
int OrBitsBySixteen(uint8_t* row, int x0, int n, Pick pick, Sixteen sixteen) {
  // Pixels before the first byte boundary: x0 = 13 takes 3, x0 = 16 none. After them each group of
  // sixteen fills exactly two bytes.
  int i = std::min(n, (8 - (x0 & 7)) & 7);
  int picked = i > 0 ? Card_OrBitRun(row, x0, i, pick) : 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned m = sixteen(i);
    if (m == 0) continue;
    uint8_t* out = row + ((x0 + i) >> 3);
    const uint8_t lo = kReversed.v[m & 0xFF];
    const uint8_t hi = kReversed.v[m >> 8];
    out[0] |= lo;
    out[1] |= hi;
    picked += PopCount8(lo) + PopCount8(hi);
  }
  // The run counts from 0 again, so its index is shifted back to the original position.
  if (i < n) picked += Card_OrBitRun(row, x0 + i, n - i, [&](int k) { return pick(i + k); });
  return picked;
}

}  // namespace

int Card_OrBitsAbove(uint8_t* row, int x0, const int16_t* v, int n, int cut) {
  auto pick = [v, cut](int i) { return v[i] > cut; };
#if defined(__SSE2__)
  // The comparison works on signed 16-bit lanes, so a cut outside that range would wrap and has to
  // take the plain loop.
  if (cut >= -32768 && cut <= 32767) {
    const __m128i c = _mm_set1_epi16(static_cast<int16_t>(cut));
    return OrBitsBySixteen(row, x0, n, pick, [v, c](int i) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 8));
      // Each comparison gives 0 or -1 per value; packing with saturation keeps that as bytes, in
      // order, and leaves one mask bit per pixel.
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(a, c), _mm_cmpgt_epi16(b, c))));
    });
  }
#endif
  return Card_OrBitRun(row, x0, n, pick);
}

int Card_OrBitsBelow(uint8_t* row, int x0, const uint8_t* g, int n, int t) {
  if (t <= 0) return 0;
  auto pick = [g, t](int i) { return g[i] < t; };
#if defined(__SSE2__)
  // Up to 256, t - 1 still fits a byte. With t = 100, a value of 99 equals its minimum with 99 and
  // is picked, while 100 becomes 99 and is not.
  if (t <= 256) {
    // g < t as min(g, t - 1) == g.
    const __m128i top = _mm_set1_epi8(static_cast<char>(t - 1));
    return OrBitsBySixteen(row, x0, n, pick, [g, top](int i) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, top), a)));
    });
  }
#endif
  return Card_OrBitRun(row, x0, n, pick);
}

namespace {

// Histogram of n magnitudes into hist (kBins entries); gives the largest.
// Four partial counts so that runs of one value do not wait on one
// another's increments, 16-bit while they cannot overflow (half the cache).
template <typename Count>
int Histogram(const int16_t* mag, size_t n, uint32_t* hist) {
  // Magnitudes index these tables unchecked, so each must lie between 0 and 2047.
  Count part[4][kBins];
  std::memset(part, 0, sizeof part);
  size_t i = 0;
  size_t zeros = 0;
  for (; i + 8 <= n; i += 8) {
#if defined(__SSE2__)
    // Flat ground: eight zeros counted at once.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mag + i));
    // The skipped zeros are added to bin 0 at the end. They cannot affect the largest value, which
    // starts at 0.
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) == 0xFFFF) {
      zeros += 8;
      continue;
    }
#endif
    for (size_t k = i; k < i + 8; k += 4) {
      ++part[0][mag[k]];
      ++part[1][mag[k + 1]];
      ++part[2][mag[k + 2]];
      ++part[3][mag[k + 3]];
    }
  }
  for (; i < n; ++i) ++part[0][mag[i]];
  int top = 0;
  for (int v = 0; v < kBins; ++v) {
    hist[v] = static_cast<uint32_t>(part[0][v]) + part[1][v] + part[2][v] + part[3][v];
    if (hist[v] != 0) top = v;
  }
  hist[0] += static_cast<uint32_t>(zeros);
  return top;
}

// |gx| + |gy| of the 3 x 3 Sobel operator over the window (border rows and
// columns 0) into mag, its histogram into hist (kBins entries) and the
// largest value.
[[gnu::always_inline]] inline int SobelMagnitudesBody(const uint8_t* grey, int width, const CardBox& window, int w,
                                                      int h, int16_t* mag, uint32_t* hist) {
  if (w < 3 || h < 3) {
    std::fill(mag, mag + static_cast<size_t>(w) * h, int16_t{0});
  } else {
    // The buffer may still hold an earlier window's values, so the border has to be written as
    // well.
    std::fill(mag, mag + w, int16_t{0});
    std::fill(mag + static_cast<size_t>(h - 1) * w, mag + static_cast<size_t>(h) * w, int16_t{0});
    for (int y = 1; y < h - 1; ++y) {
      const uint8_t* a = grey + static_cast<size_t>(window.top + y - 1) * width + window.left;
      const uint8_t* b = a + width;
      const uint8_t* c = b + width;
      int16_t* m = mag + static_cast<size_t>(y) * w;
      m[0] = 0;
      m[w - 1] = 0;
      // Sums of at most 1020 and their differences fit 16 bits.
      int x = 1;
#if defined(__SSE2__)
      // Eight at a time from the column sums a + 2b + c and the column
      // differences c - a; the loads stay inside the window's row.
      const __m128i zero = _mm_setzero_si128();
      // Reads eight bytes and widens them to 16 bits.
      auto load = [zero](const uint8_t* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
      };
      auto column = [&](int at, __m128i& sum, __m128i& diff) {
        const __m128i pa = load(a + at);
        const __m128i pb = load(b + at);
        const __m128i pc = load(c + at);
        sum = _mm_add_epi16(_mm_add_epi16(pa, pc), _mm_add_epi16(pb, pb));
        diff = _mm_sub_epi16(pc, pa);
      };
      // The furthest load ends at column x + 8, which this bound keeps at or before the window's
      // last column.
      for (; x + 8 <= w - 1; x += 8) {
        __m128i s0, d0, s1, d1, s2, d2;
        column(x - 1, s0, d0);
        column(x, s1, d1);
        column(x + 1, s2, d2);
        const __m128i gx = _mm_sub_epi16(s2, s0);
        const __m128i gy = _mm_add_epi16(_mm_add_epi16(d0, d2), _mm_add_epi16(d1, d1));
        // SSE2 has no 16-bit absolute value, so it is taken as the larger of the number and its
        // negative.
        const __m128i ax = _mm_max_epi16(gx, _mm_sub_epi16(zero, gx));
        const __m128i ay = _mm_max_epi16(gy, _mm_sub_epi16(zero, gy));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m + x), _mm_add_epi16(ax, ay));
      }
#endif
      for (; x < w - 1; ++x) {
        const int16_t gx = static_cast<int16_t>(static_cast<int16_t>(a[x + 1] + 2 * b[x + 1] + c[x + 1]) -
                                                static_cast<int16_t>(a[x - 1] + 2 * b[x - 1] + c[x - 1]));
        const int16_t gy = static_cast<int16_t>(static_cast<int16_t>(c[x - 1] + 2 * c[x] + c[x + 1]) -
                                                static_cast<int16_t>(a[x - 1] + 2 * a[x] + a[x + 1]));
        const int16_t ax = gx < 0 ? static_cast<int16_t>(-gx) : gx;
        const int16_t ay = gy < 0 ? static_cast<int16_t>(-gy) : gy;
        m[x] = static_cast<int16_t>(ax + ay);
      }
    }
  }
  const size_t n = static_cast<size_t>(w) * h;
  // A window from Card_WindowGrid has at most 264 x 264 = 69696 pixels, about 17424 for each
  // partial count, so the 16-bit tables are used there.
  return n / 4 + 4 <= 65535 ? Histogram<uint16_t>(mag, n, hist) : Histogram<uint32_t>(mag, n, hist);
}

CARD_AVX2_TOO(int, SobelMagnitudes,
              (const uint8_t* grey, int width, const CardBox& window, int w, int h, int16_t* mag, uint32_t* hist),
              (grey, width, window, w, h, mag, hist))

// High and low Canny thresholds from the magnitude histogram.
void CannyThresholdsOf(const uint32_t* hist, int m, int area, int* high, int* low) {
  *high = 2048;
  *low = 0;
  // Below 50 the window is treated as flat: high stays at 2048 and yields no edges.
  if (m < 50) return;
  // Magnitudes above 800 are left out of the split so that a few very strong edges do not pull the
  // threshold up. The candidate thresholds stay below 400. A threshold of 121 gives a low one of
  // 40.
  m = std::min(m, 800);
  const OtsuResult o = OtsuOfMagnitudes(hist, m, area, std::min(m - 1, 400));
  *high = o.spread < 50 ? 2048 : o.threshold;
  *low = static_cast<int>(*high * 0.3333);
}

int MaskThresholdOf(const uint32_t* hist, int m, int area) {
  // Unlike the Canny thresholds, this one uses the whole histogram, tries values up to 499 and
  // also refuses a spread of exactly 50.
  if (m < 50) return 2048;
  const OtsuResult o = OtsuOfMagnitudes(hist, m, area, std::min(m, 500));
  return o.spread <= 50 ? 2048 : o.threshold;
}

}  // namespace

// Keeps the two signed derivatives apart, where SobelMagnitudes folds them into one sum. Both
// vectors are resized to the window and zero-filled, which leaves the border rows and columns at
// 0.
int32_t Card_SobelGradients(const uint8_t* grey, int width, int height, const CardBox& window,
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

// Expects gradients such as Card_SobelGradients produces: |gx| + |gy| indexes the histogram
// directly and must stay below 2048. The outputs get their no-edge defaults before the arguments
// are checked.
int32_t Card_CannyThresholds(const int16_t* gx, const int16_t* gy, int width, int height,
                             int* high, int* low) {
  *high = 2048;
  *low = 0;
  if (gx == nullptr || gy == nullptr || width < 1 || height < 1) return kCardBadArgument;
  std::vector<uint32_t> hist(kBins, 0);
  int m = 0;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) {
    const int v = std::abs(gx[i]) + std::abs(gy[i]);
    ++hist[v];
    m = std::max(m, v);
  }
  CannyThresholdsOf(hist.data(), m, width * height, high, low);
  return 0;
}

// Marks edges over the whole window but copies just the output part to the map, so pixels near a
// seam are judged with their neighbours present. The output box must lie inside the window.
int32_t Card_CannyWindow(CardScratch& buffers, const uint8_t* grey, int width, int height, const CardBox& window,
                         uint8_t* map, int stride, int xMargin, int yMargin,
                         const CardBox& output) {
  if (grey == nullptr || width < 1 || height < 1) return kCardBadArgument;
  const int w = WindowW(window);
  const int h = WindowH(window);
  if (w < 1 || h < 1) return kCardBadArgument;
  WindowScratch& scratch = buffers.window;
  const size_t n = static_cast<size_t>(w) * h;
  try {
    // No clearing is needed, as SobelMagnitudes writes every entry.
    scratch.magnitude.resize(n);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int16_t* mag = scratch.magnitude.data();
  uint32_t hist[kBins];
  const int m = SobelMagnitudes(grey, width, window, w, h, mag, hist);
  int high = 2048;
  int low = 0;
  CannyThresholdsOf(hist, m, w * h, &high, &low);
  // No magnitude can exceed such a threshold, so there would be no seeds and the map is left as it
  // is.
  if (high >= 2048) return 0;
  // 0 nothing, 1 candidate, 2 seed (edge).
  // Each pixel is pushed at most once, when it becomes an edge.
  try {
    // The state has to be cleared for each window, since stale marks would count as edges. The
    // stack only grows, and n entries suffice.
    scratch.state.assign(n, 0);
    if (scratch.stack.size() < n) scratch.stack.resize(n);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  uint8_t* state = scratch.state.data();
  int* const stack = scratch.stack.data();
  int* top = stack;
  for (int y = 1; y < h - 1; ++y) {
    const uint8_t* a = grey + static_cast<size_t>(window.top + y - 1) * width + window.left;
    const uint8_t* b = a + width;
    const uint8_t* c = b + width;
    const int16_t* row = mag + static_cast<size_t>(y) * w;
    bool prevSeed = false;
    auto visit = [&](int x) {
      const int mv = row[x];
      if (mv <= low) {
        prevSeed = false;
        return;
      }
      const int gx = (a[x + 1] + 2 * b[x + 1] + c[x + 1]) - (a[x - 1] + 2 * b[x - 1] + c[x - 1]);
      const int gy = (c[x - 1] + 2 * c[x] + c[x + 1]) - (a[x - 1] + 2 * a[x] + a[x + 1]);
      const int ax = std::abs(gx);
      const int ay = std::abs(gy);
      int n1;
      int n2;
      // The limits are slopes: 13573 / 32768 is about 0.414 and 79109 / 32768 about 2.414, the
      // tangents of 22.5 and 67.5 degrees. A mostly horizontal gradient is compared with left and
      // right, a mostly vertical one with above and below.
      if (ay * 32768 < ax * 13573) {
        n1 = row[x - 1];
        n2 = row[x + 1];
      } else if (ay * 32768 > ax * 79109) {
        n1 = row[x - w];
        n2 = row[x + w];
      } else if ((gx < 0) == (gy < 0)) {
        n1 = row[x - w - 1];
        n2 = row[x + w + 1];
      } else {
        n1 = row[x - w + 1];
        n2 = row[x + w - 1];
      }
      // Strict on one side only, so that two equal neighbours leave one pixel: of 5, 5 the first
      // is kept and the second fails against it.
      if (!(mv > n1 && mv >= n2)) {
        prevSeed = false;
        return;
      }
      const size_t i = static_cast<size_t>(y) * w + x;
      // A strong pixel next to a seed on its left or above is left as a candidate. The growth
      // below reaches it from that seed, so the result is the same with fewer pushes.
      if (mv > high && !prevSeed && state[i - w] != 2) {
        state[i] = 2;
        *top++ = static_cast<int>(i);
        prevSeed = true;
      } else {
        state[i] = 1;
        prevSeed = false;
      }
    };
    int x = 1;
#if defined(__SSE2__)
    // Eight at a time past the pixels at or below low, which only end a
    // run of seeds.
    const __m128i lowV = _mm_set1_epi16(static_cast<int16_t>(std::min(low, 32767)));
    for (; x + 8 <= w - 1; x += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i above = _mm_cmpgt_epi16(v, lowV);
      if (_mm_movemask_epi8(above) == 0) {
        // Ends the run of seeds just as visit would for a weak pixel.
        prevSeed = false;
        continue;
      }
      for (int k = 0; k < 8; ++k) visit(x + k);
    }
#endif
    for (; x < w - 1; ++x) visit(x);
  }
  // Seeds grow into their 8-connected candidates; the order does not matter.
  const int around[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
  while (top != stack) {
    const int i = *--top;
    // Seeds and candidates are inner pixels: all eight neighbours exist.
    for (const int d : around) {
      const int k = i + d;
      // The mark is changed before the push, which keeps a pixel from being pushed twice.
      if (state[k] == 1) {
        state[k] = 2;
        *top++ = k;
      }
    }
  }
  const int ow = output.right - output.left + 1;
  for (int y = output.top; y <= output.bottom; ++y) {
    const uint8_t* s = state + static_cast<size_t>(y - window.top) * w + (output.left - window.left);
    uint8_t* out = map + static_cast<size_t>(y - yMargin) * stride;
    // Candidates that no seed reached still hold 1 and are dropped here.
    auto pick = [s](int i) { return s[i] == 2; };
#if defined(__SSE2__)
    const __m128i two = _mm_set1_epi8(2);
    OrBitsBySixteen(out, output.left - xMargin, ow, pick, [s, two](int i) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, two)));
    });
#else
    Card_OrBitRun(out, output.left - xMargin, ow, pick);
#endif
  }
  return 0;
}

// Thresholds and growth belong to a single window, so a faint edge crossing a seam may be kept on
// one side and lost on the other.
int32_t Card_EdgeMap(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box,
                     uint8_t** map) {
  return RunWindows(scratch, grey, width, height, box, map, Card_CannyWindow);
}

// Gives the magnitudes for a single window of the caller's choice; the histogram that comes with
// them is thrown away.
int32_t Card_GradientMagnitude(const uint8_t* grey, int width, int height, const CardBox& window,
                               std::vector<int16_t>& magnitude) {
  if (grey == nullptr || width < 1 || height < 1) return kCardBadArgument;
  const int w = WindowW(window);
  const int h = WindowH(window);
  if (w < 1 || h < 1) return kCardBadArgument;
  try {
    magnitude.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  uint32_t hist[kBins];
  SobelMagnitudes(grey, width, window, w, h, magnitude.data(), hist);
  return 0;
}

// Takes magnitudes already computed, for example by Card_GradientMagnitude; each indexes the
// histogram, so it must lie between 0 and 2047.
int32_t Card_MaskThreshold(const int16_t* magnitude, int width, int height, int* threshold) {
  *threshold = 2048;
  if (magnitude == nullptr || width < 1 || height < 1) return kCardBadArgument;
  std::vector<uint32_t> hist(kBins, 0);
  int m = 0;
  const size_t n = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < n; ++i) {
    ++hist[magnitude[i]];
    m = std::max<int>(m, magnitude[i]);
  }
  *threshold = MaskThresholdOf(hist.data(), m, width * height);
  return 0;
}

// Marks every output pixel with a strong gradient, without thinning or growth, so edges come out
// several pixels wide instead of as lines.
int32_t Card_EdgeMaskWindow(CardScratch& buffers, const uint8_t* grey, int width, int height, const CardBox& window,
                            uint8_t* mask, int stride, int xMargin, int yMargin,
                            const CardBox& output) {
  if (grey == nullptr || width < 1 || height < 1) return kCardBadArgument;
  const int w = WindowW(window);
  const int h = WindowH(window);
  if (w < 1 || h < 1) return kCardBadArgument;
  WindowScratch& scratch = buffers.window;
  try {
    scratch.magnitude.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  const int16_t* mag = scratch.magnitude.data();
  uint32_t hist[kBins];
  const int m = SobelMagnitudes(grey, width, window, w, h, scratch.magnitude.data(), hist);
  const int t = MaskThresholdOf(hist, m, w * h);
  // Cutting at three quarters of the threshold widens the mask: a threshold of 80 marks magnitudes
  // above 60. The no-split value of 2048 becomes 1536, which very few gradients can exceed.
  const int cut = static_cast<int>(0.75 * t);
  const int ow = output.right - output.left + 1;
  for (int y = output.top; y <= output.bottom; ++y) {
    const int16_t* row = mag + static_cast<size_t>(y - window.top) * w + (output.left - window.left);
    Card_OrBitsAbove(mask + static_cast<size_t>(y - yMargin) * stride, output.left - xMargin, row, ow, cut);
  }
  return 0;
}

int32_t Card_EdgeMask(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box,
                      uint8_t** mask) {
  return RunWindows(scratch, grey, width, height, box, mask, Card_EdgeMaskWindow);
}
