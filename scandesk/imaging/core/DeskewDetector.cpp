// Single-document detection, the stages it shares with the multi-document
// detector, and the rotate-and-crop.
//
// The working copy is at most a quarter (sides above 2047) or half (above
// 1600) of the source side. Single-precision constants are kept as they are:
// the fold at exactly 45 degrees depends on them.
#include "imaging/core/DeskewDetector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include <immintrin.h>

namespace scandesk::imaging {
namespace {

constexpr float kPi = 3.1415925f;  // one unit below the float nearest pi
constexpr float kQuarterPi = 0.78539815f;
constexpr float kHalfPi = 1.5707963f;
constexpr double kCropPi = 3.1415926;
constexpr double kMinCornerSeparation = 128.0;

bool ValidImage(const cv::Mat& m) {
  return !m.empty() && m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3) && m.dims == 2;
}

int64_t SquaredDistance(cv::Point a, cv::Point b) {
  const int64_t dx = int64_t(a.x) - b.x;
  const int64_t dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Slope of the side from a to b as an angle; false when the side is vertical.
bool SideSlope(cv::Point from, cv::Point to, float& slope) {
  if (to.x == from.x) return false;
  slope = std::atan(float(from.y - to.y) / float(from.x - to.x));
  return true;
}

float PolarAngle(cv::Point p, int cx, int cy) {
  if (p.x == cx) return p.y > cy ? 3.0f * kPi / 2.0f : kPi / 2.0f;
  if (p.x > cx) {
    if (p.y < cy) return std::atan(float(cy - p.y) / float(p.x - cx));
    return 2.0f * kPi - std::atan(float(p.y - cy) / float(p.x - cx));
  }
  if (p.y < cy) return kPi - std::atan(float(cy - p.y) / float(cx - p.x));
  return kPi + std::atan(float(cy - p.y) / float(p.x - cx));
}

// The source at the working size, grey, as cv::resize (INTER_LINEAR) and
// cv::cvtColor (BGR2GRAY) make it. At exactly a half, resize takes the
// rounded mean of each 2 x 2 block; at exactly a quarter, it interpolates
// half-way between the two middle pixels of each 4 x 4 block both ways, the
// rounded mean of that block's middle 2 x 2. The grey level is the rounded
// 15-bit fixed-point weighting of the channels. Both are integer sums, so
// the pixels are the same whichever way they are added.
constexpr int kBlueWeight = 3735, kGreenWeight = 19235, kRedWeight = 9798;  // sum 1 << 15

uint8_t GreyOf(uint32_t b, uint32_t g, uint32_t r) {
  return uint8_t((b * kBlueWeight + g * kGreenWeight + r * kRedWeight + (1u << 14)) >> 15);
}

// One working row from the two source rows r0 and r1 the blocks' middle
// pixels lie on; the blocks' first middle pixel is at offset (scale 4: 1).
void ReduceRowPlain(const uint8_t* r0, const uint8_t* r1, uint8_t* out, int from, int width, int channels,
                    int scale) {
  const int offset = scale == 4 ? 1 : 0;
  if (scale == 1 && channels == 1) {
    std::memcpy(out + from, r0 + from, size_t(width - from));
    return;
  }
  for (int x = from; x < width; ++x) {
    const uint8_t* a = r0 + size_t(scale * x + offset) * channels;
    const uint8_t* b = r1 + size_t(scale * x + offset) * channels;
    if (scale == 1) {
      out[x] = channels == 3 ? GreyOf(a[0], a[1], a[2]) : a[0];
      continue;
    }
    auto mean = [&](int c) { return uint32_t(a[c] + a[c + channels] + b[c] + b[c + channels] + 2) >> 2; };
    out[x] = channels == 3 ? GreyOf(mean(0), mean(1), mean(2)) : uint8_t(mean(0));
  }
}

#pragma GCC push_options
#pragma GCC target("avx2")
// Colour rows at a half or a quarter, eight working pixels a step. Each
// 128-bit lane takes two pixels' blocks: their rows' channel pairs are
// shuffled side by side and added, then weighted.
__m128i PixelPair(const uint8_t* p, int scale) {
  // The bytes of two blocks' middle pixels: 12 in a row at a half, two runs
  // of 6 a block apart at a quarter.
  if (scale == 2) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 12)));
}

__m256i WeightedFour(const uint8_t* r0, const uint8_t* r1, int scale, size_t at, size_t pair) {
  const __m256i pairs = scale == 2 ? _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 6, 9, 7, 10, 8, 11, -1, -1, 0, 3, 1, 4,
                                                      2, 5, -1, -1, 6, 9, 7, 10, 8, 11, -1, -1)
                                   : _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1, 0, 3, 1,
                                                      4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i weights = _mm256_setr_epi16(kBlueWeight, kGreenWeight, kRedWeight, 0, kBlueWeight, kGreenWeight,
                                            kRedWeight, 0, kBlueWeight, kGreenWeight, kRedWeight, 0, kBlueWeight,
                                            kGreenWeight, kRedWeight, 0);
  auto load = [scale, at, pair](const uint8_t* row) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(PixelPair(row + at, scale)),
                                   PixelPair(row + at + pair, scale), 1);
  };
  const __m256i sums = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(load(r0), pairs), ones),
                                        _mm256_maddubs_epi16(_mm256_shuffle_epi8(load(r1), pairs), ones));
  const __m256i means = _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
  return _mm256_madd_epi16(means, weights);  // per pixel: blue and green, red
}

constexpr size_t kPrefetchAhead = 1024;

// Returns the first working pixel it left to the plain row.
int ReduceColourRowWide(const uint8_t* r0, const uint8_t* r1, uint8_t* out, int width, int scale) {
  const size_t block = size_t(3) * scale;       // source bytes per working pixel
  const size_t first = scale == 4 ? 3 : 0;      // the middle pixels' first byte
  const size_t pair = 2 * block;                // from one lane's pixels to the next lane's
  // The last load of a step ends this far after the step's seventh pixel's
  // block starts: 16 bytes at a half, 8 bytes of the eighth block at a quarter.
  const size_t reach = scale == 2 ? 16 : block + 8;
  const size_t rowBytes = size_t(width) * block;
  int x = 0;
  for (; x + 8 <= width && first + (size_t(x) + 6) * block + reach <= rowBytes; x += 8) {
    const size_t at = first + size_t(x) * block;
    // The frame is read once, from memory: ask for the rows' bytes ahead.
    _mm_prefetch(reinterpret_cast<const char*>(r0 + at + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(r1 + at + kPrefetchAhead), _MM_HINT_T0);
    const __m256i a = WeightedFour(r0, r1, scale, at, pair);              // pixels x, x+1 | x+2, x+3
    const __m256i b = WeightedFour(r0, r1, scale, at + 2 * pair, pair);  // x+4, x+5 | x+6, x+7
    __m256i grey = _mm256_hadd_epi32(a, b);                               // x, x+1, x+4, x+5 | x+2, x+3, x+6, x+7
    grey = _mm256_srli_epi32(_mm256_add_epi32(grey, _mm256_set1_epi32(1 << 14)), 15);
    grey = _mm256_permutevar8x32_epi32(grey, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(grey), _mm256_extracti128_si256(grey, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
  }
  return x;
}
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vbmi")
// Colour rows at a half or a quarter with byte permutes, eight working
// pixels a step: one permute a row puts each pixel's middle pixels' channel
// pairs side by side in the pixel's eight bytes, [b b g g r r 0 0]. Masked loads
// read no byte past the step's last middle pixel. Returns the first working
// pixel it left to the plain row.
int ReduceColourRowWidest(const uint8_t* r0, const uint8_t* r1, uint8_t* out, int width, int scale) {
  const int block = 3 * scale;             // source bytes per working pixel
  const size_t first = scale == 4 ? 3 : 0;  // the middle pixels' first byte
  const int span = 7 * block + 6;          // bytes of a step, from its first middle byte
  alignas(64) uint8_t index[64];
  for (int k = 0; k < 8; ++k) {
    for (int c = 0; c < 3; ++c) {
      index[8 * k + 2 * c] = uint8_t(k * block + c);
      index[8 * k + 2 * c + 1] = uint8_t(k * block + 3 + c);
    }
    index[8 * k + 6] = index[8 * k + 7] = 0;
  }
  const __m512i pick = _mm512_load_si512(index);
  const __mmask64 channels = 0x3F3F3F3F3F3F3F3Full;  // the two bytes after each pixel's pairs stay 0
  const __mmask64 low = span >= 64 ? ~__mmask64(0) : (__mmask64(1) << span) - 1;
  const __mmask64 high = span > 64 ? (__mmask64(1) << (span - 64)) - 1 : 0;
  const __m512i ones = _mm512_set1_epi8(1);
  const __m512i two = _mm512_set1_epi16(2);
  const __m512i weights =
      _mm512_set1_epi64(int64_t(kBlueWeight) | int64_t(kGreenWeight) << 16 | int64_t(kRedWeight) << 32);
  const __m512i half = _mm512_set1_epi32(1 << 14);
  auto pairs = [&](const uint8_t* p) {
    const __m512i a = _mm512_maskz_loadu_epi8(low, p);
    if (scale == 2) return _mm512_maskz_permutexvar_epi8(channels, pick, a);
    return _mm512_maskz_permutex2var_epi8(channels, a, pick, _mm512_maskz_loadu_epi8(high, p + 64));
  };
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const size_t at = first + size_t(x) * block;
    _mm_prefetch(reinterpret_cast<const char*>(r0 + at + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(r1 + at + kPrefetchAhead), _MM_HINT_T0);
    const __m512i sums = _mm512_add_epi16(_mm512_maddubs_epi16(pairs(r0 + at), ones),
                                          _mm512_maddubs_epi16(pairs(r1 + at), ones));
    const __m512i means = _mm512_srli_epi16(_mm512_add_epi16(sums, two), 2);
    const __m512i parts = _mm512_madd_epi16(means, weights);  // per pixel: blue and green, red
    // Each pixel's sum in the low half of its eight bytes, rounded and shifted
    // there. (The zero-masked forms say the same as the plain ones, without
    // the compiler's false alarm about their undefined fill.)
    const __m512i sum = _mm512_add_epi32(parts, _mm512_maskz_srli_epi64(0xFF, parts, 32));
    const __m512i grey = _mm512_maskz_srli_epi32(0xFFFF, _mm512_add_epi32(sum, half), 15);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm512_maskz_cvtepi64_epi8(0xFF, grey));
  }
  return x;
}
#pragma GCC pop_options

// Set while static objects are made, possibly before the compiler's own CPU check.
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const bool kHasAvx512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi");
}();

// Whether reduce_to_grey's own rows make src at size: exact scales 1, 2, 4.
bool ReducesByRows(const cv::Mat& src, int scale, cv::Size size) {
  return src.cols == size.width * scale && src.rows == size.height * scale && (scale == 1 || scale == 2 || scale == 4);
}

// The source rows working row y is reduced from (the same row twice at
// full size).
std::pair<const uint8_t*, const uint8_t*> SourceRows(const cv::Mat& src, int scale, int y) {
  const int at = scale * y + (scale == 4 ? 1 : 0);
  const uint8_t* r0 = src.ptr<uint8_t>(at);
  return {r0, scale == 1 ? r0 : src.ptr<uint8_t>(at + 1)};
}

// Working row y of src at the exact scale.
void ReduceRow(const cv::Mat& src, int scale, int y, uint8_t* out, int width, int rows) {
  const auto [r0, r1] = SourceRows(src, scale, y);
  const int from = rows == DeskewDetector::kWidestRows ? ReduceColourRowWidest(r0, r1, out, width, scale)
                   : rows == DeskewDetector::kAvx2Rows  ? ReduceColourRowWide(r0, r1, out, width, scale)
                                                        : 0;
  ReduceRowPlain(r0, r1, out, from, width, src.channels(), scale);
}

// The rows taken: at most rows, and what the processor has.
int RowsFor(const cv::Mat& src, int scale, int rows) {
  if (src.channels() != 3 || scale == 1) return DeskewDetector::kPlainRows;
  const int has = kHasAvx512 ? DeskewDetector::kWidestRows : kHasAvx2 ? DeskewDetector::kAvx2Rows : 0;
  return std::min(rows, has);
}

}  // namespace

void DeskewDetector::reduce_to_grey(const cv::Mat& src, int scale, cv::Size size, cv::Mat& grey, Rows rows) {
  grey.create(size, CV_8UC1);
  if (!ReducesByRows(src, scale, size)) {
    cv::Mat small = src;
    if (scale > 1) cv::resize(src, small, size, 0, 0, cv::INTER_LINEAR);
    if (small.channels() == 3)
      cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    else
      small.copyTo(grey);
    return;
  }
  const int taken = RowsFor(src, scale, rows);
  for (int y = 0; y < size.height; ++y) ReduceRow(src, scale, y, grey.ptr<uint8_t>(y), size.width, taken);
}

namespace {

// First x in [from, end) whose byte is (FindValue) or is not (FindOther)
// value; end when there is none. Eight bytes at a time.
template <bool kEqual>
int FindByte(const uint8_t* row, uint8_t value, int from, int end) {
  static_assert(std::endian::native == std::endian::little, "the lowest byte of a word comes first");
  const uint64_t spread = 0x0101010101010101ull * value;
  int x = from;
  for (; x + 8 <= end; x += 8) {
    uint64_t v;
    std::memcpy(&v, row + x, 8);
    v ^= spread;  // zero bytes where the byte equals value
    const uint64_t hit = kEqual ? (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull : v;
    if (hit) return x + std::countr_zero(hit) / 8;
  }
  for (; x < end; ++x)
    if ((row[x] == value) == kEqual) return x;
  return end;
}
int FindValue(const uint8_t* row, uint8_t value, int from, int end) { return FindByte<true>(row, value, from, end); }
int FindOther(const uint8_t* row, uint8_t value, int from, int end) { return FindByte<false>(row, value, from, end); }

// Counts the levels of rows of pixels. Four interleaved counts keep the
// increments of neighbouring pixels from waiting on one another.
class LevelCounts {
 public:
  // Meanwhile asks for bytes of the rows at fetch0 and fetch1, one cache
  // line of each at a time.
  void Add(const uint8_t* row, int width, const uint8_t* fetch0 = nullptr, const uint8_t* fetch1 = nullptr,
           size_t fetchBytes = 0) {
    const size_t steps = size_t(std::max(1, width / 4));
    const size_t stride = fetchBytes / steps + 1;  // spread over the row
    size_t fetched = 0, until = stride;
    int x = 0;
    for (; x + 4 <= width; x += 4, until += stride) {
      for (; fetched < fetchBytes && fetched < until; fetched += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(fetch0 + fetched), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(fetch1 + fetched), _MM_HINT_T0);
      }
      ++part_[0][row[x]];
      ++part_[1][row[x + 1]];
      ++part_[2][row[x + 2]];
      ++part_[3][row[x + 3]];
    }
    for (; x < width; ++x) ++part_[0][row[x]];
  }
  std::array<uint32_t, 256> Histogram() const {
    std::array<uint32_t, 256> h;
    for (int t = 0; t < 256; ++t) h[t] = part_[0][t] + part_[1][t] + part_[2][t] + part_[3][t];
    return h;
  }

 private:
  std::array<std::array<uint32_t, 256>, 4> part_{};
};

// One line of the boost: the pixels brighter than their window's mean plus
// 3 become white, their column sums grow by them, and the window moves down
// a line (in comes, out goes). Returns the line's sum.
[[gnu::always_inline]] inline uint32_t BoostRow(uint8_t* __restrict g, uint16_t* __restrict window,
                                                uint32_t* __restrict columns, const uint16_t* __restrict in,
                                                const uint16_t* __restrict out, int width) {
  uint32_t sum = 0;
  for (int x = 0; x < width; ++x) {
    const uint8_t v = uint16_t(225 * g[x]) >= uint16_t(window[x] + 788) ? 255 : g[x];
    g[x] = v;
    columns[x] += v;
    sum += v;
    window[x] = uint16_t(window[x] + in[x] - out[x]);
  }
  return sum;
}

// Contrast boost: whatever is brighter than its 15 x 15 mean plus 3 becomes
// white. The mean is the window's sum over 225, rounded (no sum lies half
// way), with the border rows and columns repeated outwards; a pixel p is
// brighter than mean + 3 exactly when 225 p >= sum + 788. All sums fit 16
// bits (225 x 255 + 788 < 65536). The boosted image's column and line sums
// and its histogram are made on the way (a sum of 8-bit pixels along any
// working side fits 32 bits). With a source, the grey rows are reduced from
// it as the window reaches them, so that each is summed, boosted and counted
// while it is still in the cache.
[[gnu::target_clones("avx2", "default")]] void BoostContrast(DeskewDetector::Work& w, const cv::Mat* src,
                                                             int rows) {
  cv::Mat& grey = w.grey;
  constexpr int kRadius = 7, kLines = 16;  // the window's lines and the one coming in
  const int width = grey.cols, height = grey.rows;
  const size_t padded = size_t(width) + 2 * kRadius;
  // pad, two, four, eight, the window, then the line sums of the unchanged
  // pixels, made as the window reaches them.
  std::vector<uint16_t>& scratch = w.boostScratch;
  scratch.resize(4 * padded + size_t(width) + size_t(kLines) * width);
  uint16_t* const pad = scratch.data();
  uint16_t* const two = pad + padded;
  uint16_t* const four = two + padded;
  uint16_t* const eight = four + padded;
  uint16_t* const window = eight + padded;
  uint16_t* const sums = window + width;
  int made = 0;  // lines summed so far
  auto line = [&](int y) {
    y = std::clamp(y, 0, height - 1);
    uint16_t* h = sums + size_t(y % kLines) * width;
    for (; made <= y; ++made) {
      uint8_t* g = grey.ptr<uint8_t>(made);
      if (src) ReduceRow(*src, w.scale, made, g, width, rows);
      uint16_t* out = sums + size_t(made % kLines) * width;
      std::fill(pad, pad + kRadius, g[0]);
      std::copy(g, g + width, pad + kRadius);
      std::fill(pad + kRadius + width, pad + padded, g[width - 1]);
      const int n = int(padded);
      for (int x = 0; x + 1 < n; ++x) two[x] = uint16_t(pad[x] + pad[x + 1]);
      for (int x = 0; x + 3 < n; ++x) four[x] = uint16_t(two[x] + two[x + 2]);
      for (int x = 0; x + 7 < n; ++x) eight[x] = uint16_t(four[x] + four[x + 4]);
      for (int x = 0; x < width; ++x) out[x] = uint16_t(eight[x] + four[x + 8] + two[x + 12] + pad[x + 14]);
    }
    return static_cast<const uint16_t*>(h);
  };
  std::fill(window, window + width, uint16_t(0));
  for (int y = -kRadius; y <= kRadius; ++y) {
    const uint16_t* h = line(y);
    for (int x = 0; x < width; ++x) window[x] = uint16_t(window[x] + h[x]);
  }
  w.columnSums.assign(size_t(width), 0);
  w.lineSums.resize(size_t(height));
  LevelCounts counts;
  for (int y = 0; y < height; ++y) {
    const uint16_t* in = line(y + kRadius + 1);  // before this line changes
    const uint16_t* out = line(y - kRadius);
    uint8_t* g = grey.ptr<uint8_t>(y);
    w.lineSums[size_t(y)] = BoostRow(g, window, w.columnSums.data(), in, out, width);
    // The frame is read once, from memory: the source rows of the line the
    // next step reduces are asked for while this one is counted, so that
    // the memory works while the boost does.
    const int next = y + kRadius + 2;
    if (src && next < height) {
      const auto [r0, r1] = SourceRows(*src, w.scale, next);
      counts.Add(g, width, r0, r1, size_t(width) * w.scale * src->channels());
    } else {
      counts.Add(g, width);
    }
  }
  w.histogram = counts.Histogram();
}

// Counts into count[x] whether grey[x] is brighter than level and marks it
// in mark[x] (2 bright, else 1); returns how many were.
[[gnu::target_clones("avx2", "default")]] uint32_t CountBright(const uint8_t* __restrict grey,
                                                                uint32_t* __restrict count,
                                                                uint8_t* __restrict mark, int n, uint8_t level) {
  uint32_t bright = 0;
  for (int x = 0; x < n; ++x) {
    const uint32_t b = grey[x] > level;
    count[x] += b;
    bright += b;
    mark[x] = uint8_t(1 + b);
  }
  return bright;
}

// Where mark[x] is 2 it becomes 1.
[[gnu::target_clones("avx2", "default")]] void UnmarkUnreached(uint8_t* __restrict mark, int n) {
  for (int x = 0; x < n; ++x) mark[x] = uint8_t(mark[x] - (mark[x] == 2));
}

}  // namespace

DeskewDetector::Work& DeskewDetector::ThreadWork() {
  thread_local Work work;
  return work;
}

int DeskewDetector::prepare(const cv::Mat& src, Work& w, Rows rows) {
  const int width = src.cols, height = src.rows;
  w.scale = 1;
  if (width > 2047 || height > 2047) {
    w.scale = 4;
  } else if (width > 1600 || height > 1600) {
    w.scale = 2;
  }
  const cv::Size size(width / w.scale, height / w.scale);
  if (size.width < 4 || size.height < 4) return kRejected;

  if (ReducesByRows(src, w.scale, size)) {
    w.grey.create(size, CV_8UC1);
    BoostContrast(w, &src, RowsFor(src, w.scale, rows));
  } else {
    reduce_to_grey(src, w.scale, size, w.grey, rows);
    BoostContrast(w, nullptr, kPlainRows);
  }
  w.region.resize(size_t(size.width) * size.height);  // each stage that uses it fills it first
  return kFound;
}

void DeskewDetector::find_search_box(Work& w) {
  const int width = w.grey.cols, height = w.grey.rows;
  const std::vector<uint32_t>& colSum = w.columnSums;
  const std::vector<uint32_t>& rowSum = w.lineSums;
  // The darkest band of up to 8 lines within a quarter of the border; the last
  // one wins ties. at(k) is the sum of the k-th line counted from that border.
  auto darkest = [](int quarter, auto at) {
    int64_t best = 0xFFFFFF;
    int edge = 0;
    for (int i = 0; i < quarter; ++i) {
      const int n = std::min(8, quarter - i);
      int64_t s = 0;
      for (int j = 0; j < n; ++j) s += at(i + j);
      if (s / n <= best) {
        best = s / n;
        edge = i;
      }
    }
    return edge;
  };
  const int qx = width / 4, qy = height / 4;
  w.left = darkest(qx, [&](int k) { return int64_t(colSum[k]); });
  w.right = width - 1 - darkest(qx, [&](int k) { return int64_t(colSum[width - 1 - k]); });
  w.top = darkest(qy, [&](int k) { return int64_t(rowSum[k]); });
  w.bottom = height - 1 - darkest(qy, [&](int k) { return int64_t(rowSum[height - 1 - k]); });
}

int DeskewDetector::otsu_level(const cv::Mat& grey) {
  LevelCounts counts;
  for (int y = 0; y < grey.rows; ++y) counts.Add(grey.ptr<uint8_t>(y), grey.cols);
  return otsu_level(counts.Histogram());
}

int DeskewDetector::otsu_level(const std::array<uint32_t, 256>& histogram) {
  std::array<int64_t, 256> hist{};
  int64_t pixels = 0;
  for (int t = 0; t < 256; ++t) pixels += hist[t] = histogram[t];
  const double total = double(pixels);
  if (total <= 0) return 0;
  double mu = 0;
  for (int t = 0; t < 256; ++t) mu += t * (hist[t] / total);
  double w = 0, m = 0, best = 0;
  int level = 0;
  for (int t = 0; t < 256; ++t) {
    const double p = hist[t] / total;
    w += p;
    m += t * p;
    if (w <= 0 || w >= 1) continue;
    const double d = (mu - m) / (1 - w) - m / w;
    const double v = w * (1 - w) * d * d;
    if (v > best) {
      best = v;
      level = t;
    }
  }
  return level;
}

int DeskewDetector::bright_centroid(Work& w, int& cx, int& cy) {
  const cv::Mat& g = w.grey;
  const int level = w.level;
  // Bright pixels counted per column and row; each weighs 255.
  const int boxWidth = std::max(0, w.right - w.left);
  std::vector<uint32_t> colCount(boxWidth, 0);
  std::vector<int64_t> colSum(boxWidth);
  std::vector<int64_t> rowSum(std::max(0, w.bottom - w.top), 0);
  for (int y = w.top; y < w.bottom; ++y) {
    const uint8_t* row = g.ptr<uint8_t>(y) + w.left;
    uint8_t* mark = w.region.data() + size_t(y) * g.cols + w.left;
    const uint32_t n = CountBright(row, colCount.data(), mark, boxWidth, uint8_t(level));
    rowSum[y - w.top] = int64_t(n) * 255;
  }
  for (int x = 0; x < boxWidth; ++x) colSum[x] = int64_t(colCount[x]) * 255;
  int64_t sx = 0, wx = 0, sy = 0, wy = 0;
  for (size_t i = 0; i < colSum.size(); ++i) {
    sx += int64_t(w.left + int(i)) * colSum[i];
    wx += colSum[i];
  }
  for (size_t i = 0; i < rowSum.size(); ++i) {
    sy += int64_t(w.top + int(i)) * rowSum[i];
    wy += rowSum[i];
  }
  if (wx == 0 || wy == 0) return kRejected;
  cx = int(sx / wx);
  cy = int(sy / wy);
  if (cx < w.left || cx > w.right) cx = (w.left + w.right) / 2;
  return kFound;
}

int DeskewDetector::grow_page_region(Work& w, int cx, int cy) {
  const cv::Mat& g = w.grey;
  const int width = g.cols, height = g.rows;
  const int level = w.level;
  uint8_t* region = w.region.data();
  auto bright = [&](int x, int y) { return g.ptr<uint8_t>(y)[x] > level; };
  auto seed = [&](int x, int y) {
    return bright(x, y) && bright(x - 1, y) && bright(x + 1, y) && bright(x, y - 1) && bright(x, y + 1);
  };

  // Seeds on the centroid's row and column (they lie inside the search box).
  std::vector<cv::Point> seeds;
  if (cy > 0 && cy < height - 1) {
    for (int x = w.left + 1; x <= w.right - 2; ++x)
      if (seed(x, cy)) seeds.emplace_back(x, cy);
  }
  if (cx > 0 && cx < width - 1) {
    for (int y = w.top + 1; y <= w.bottom - 2; ++y)
      if (seed(cx, y)) seeds.emplace_back(cx, y);
  }
  if (seeds.empty()) return kNoSeed;

  // The region: every bright pixel of the search box 4-connected to a seed,
  // filled a run of a row at a time. The box's bright pixels are marked 2
  // (by bright_centroid); what the fill does not reach goes back to 1.
  const int x0 = w.left, x1 = w.right - 1, y0 = w.top, y1 = w.bottom - 1;
  std::fill(region, region + size_t(y0) * width + x0, uint8_t(1));
  for (int y = y0; y < y1; ++y)  // from the box's right edge to the next line's left
    std::fill(region + size_t(y) * width + x1 + 1, region + size_t(y + 1) * width + x0, uint8_t(1));
  std::fill(region + size_t(y1) * width + x1 + 1, region + size_t(height) * width, uint8_t(1));
  // The last seed first; a seed the fill has not reached starts a new part.
  std::vector<cv::Point> stack;
  int parts = 0;
  for (size_t k = seeds.size(); k-- > 0;) {
    if (region[size_t(seeds[k].y) * width + seeds[k].x] != 2) continue;
    ++parts;
    stack.assign(1, seeds[k]);
    while (!stack.empty()) {
      const cv::Point p = stack.back();
      stack.pop_back();
      uint8_t* mark = region + size_t(p.y) * width;
      if (mark[p.x] != 2) continue;
      int l = p.x;
      while (l > x0 && mark[l - 1] == 2) --l;
      const int r = FindOther(mark, 2, p.x, x1 + 1) - 1;
      std::fill(mark + l, mark + r + 1, uint8_t(0));
      for (const int ny : {p.y - 1, p.y + 1}) {
        if (ny < y0 || ny > y1) continue;
        const uint8_t* next = region + size_t(ny) * width;
        for (int x = FindValue(next, 2, l, r + 1); x <= r; x = FindValue(next, 2, x, r + 1)) {
          stack.emplace_back(x, ny);
          x = FindOther(next, 2, x, r + 1);
        }
      }
    }
  }
  w.onePart = parts == 1;
  for (int y = y0; y <= y1; ++y) UnmarkUnreached(region + size_t(y) * width + x0, x1 - x0 + 1);
  return kFound;
}

void DeskewDetector::find_page_corners(const Work& w, uint8_t label, cv::Point corners[4], float& angle) {
  // The rectangle fit gives the corners wherever it finds a contour; the
  // region's extreme edge points stand in only where it does not.
  if (!fit_page_rect(w, label, corners)) edge_corners(w, label, corners);
  angle = page_angle(corners);
}

void DeskewDetector::edge_corners(const Work& w, uint8_t label, cv::Point corners[4]) {
  const int width = w.grey.cols;
  const uint8_t* region = w.region.data();
  auto is = [&](int x, int y) { return region[size_t(y) * width + x] == label; };

  // Edge points: per column the first run of three label pixels from the top
  // and, only when there is one, the first from the bottom. No label pixel
  // lies outside the box.
  const cv::Rect box = label_box(w, label);
  const int bottom = box.y + box.height - 1;
  std::vector<cv::Point> pts;
  pts.reserve(size_t(box.width) * 2);
  for (int x = box.x; x < box.x + box.width; ++x) {
    bool found = false;
    for (int y = box.y; y + 2 <= bottom; ++y) {
      if (is(x, y) && is(x, y + 1) && is(x, y + 2)) {
        pts.emplace_back(x, y);
        found = true;
        break;
      }
    }
    if (!found) continue;
    for (int y = bottom; y - 2 >= box.y; --y) {
      if (is(x, y) && is(x, y - 1) && is(x, y - 2)) {
        pts.emplace_back(x, y);
        break;
      }
    }
  }

  cv::Point p0, p1, p2, p3;
  if (!pts.empty()) {
    // The farthest pair has both ends on the convex hull; scanning the hull's
    // points in their original order keeps the first pair of a tie.
    std::vector<int> hull;
    if (pts.size() > 2) {
      cv::convexHull(pts, hull, false, false);
      std::sort(hull.begin(), hull.end());
    } else {
      for (int i = 0; i < int(pts.size()); ++i) hull.push_back(i);
    }
    int64_t best = -1;
    for (size_t a = 0; a < hull.size(); ++a) {
      for (size_t b = a + 1; b < hull.size(); ++b) {
        const int64_t d = SquaredDistance(pts[hull[a]], pts[hull[b]]);
        if (d > best) {
          best = d;
          p0 = pts[hull[a]];
          p1 = pts[hull[b]];
        }
      }
    }
    if (hull.size() < 2) p0 = p1 = pts[0];

    // P2: the point farthest from the diagonal P0-P1 (Heron's area over d).
    const double d = std::sqrt(double(SquaredDistance(p0, p1)));
    p2 = p0;
    if (d > 0) {
      double bestHeight = 0;
      for (const cv::Point& p : pts) {
        const double g = std::sqrt(double(SquaredDistance(p, p0)));
        const double h = std::sqrt(double(SquaredDistance(p, p1)));
        const double prod = (d + g + h) * (d + g - h) * (d + h - g) * (g + h - d);
        if (prod <= 0) continue;
        const int64_t area = int64_t(std::sqrt(prod)) >> 2;
        const double value = double(area) / d;
        if (value > bestHeight) {
          bestHeight = value;
          p2 = p;
        }
      }
    }
    // P3: the point farthest from P2.
    p3 = p2;
    int64_t far = 0;
    for (const cv::Point& p : pts) {
      const int64_t dd = SquaredDistance(p, p2);
      if (dd > far) {
        far = dd;
        p3 = p;
      }
    }
  }
  corners[0] = p0;
  corners[1] = p1;
  corners[2] = p2;
  corners[3] = p3;
}

float DeskewDetector::page_angle(const cv::Point corners[4]) {
  // The slopes of the two long sides: from C2 to the farther end of the other
  // diagonal, and from C0 likewise.
  float sum = 0, slope = 0;
  int count = 0;
  const cv::Point q2 =
      SquaredDistance(corners[2], corners[0]) > SquaredDistance(corners[2], corners[1]) ? corners[0] : corners[1];
  if (SideSlope(corners[2], q2, slope)) {
    sum += slope;
    ++count;
  }
  const cv::Point q0 =
      SquaredDistance(corners[0], corners[2]) > SquaredDistance(corners[0], corners[3]) ? corners[2] : corners[3];
  if (SideSlope(corners[0], q0, slope)) {
    sum += slope;
    ++count;
  }
  float angle = count ? sum / float(count) : 0.0f;
  if (std::fabs(angle) > kQuarterPi) angle = angle > 0 ? angle - kHalfPi : angle + kHalfPi;
  return angle;
}

cv::Rect DeskewDetector::label_box(const Work& w, uint8_t label) {
  const int width = w.grey.cols, height = w.grey.rows;
  int left = width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = w.region.data() + size_t(y) * width;
    const void* first = std::memchr(row, label, size_t(width));
    if (!first) continue;
    const void* last = memrchr(row, label, size_t(width));
    left = std::min(left, int(static_cast<const uint8_t*>(first) - row));
    right = std::max(right, int(static_cast<const uint8_t*>(last) - row));
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

// The outer border of the one 8-connected part of region holding label that
// starts at first (its first pixel in row order), traced as OpenCV's
// findContours does (Suzuki and Abe's border following, every point kept):
// the same points in the same order. The part keeps a pixel's distance from
// the buffer's edges.
void TraceOuterBorder(const uint8_t* region, int width, uint8_t label, cv::Point first,
                      std::vector<cv::Point>& points) {
  static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  static constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  std::array<ptrdiff_t, 16> step{};
  for (int s = 0; s < 16; ++s) step[size_t(s)] = ptrdiff_t(kDy[s & 7]) * width + kDx[s & 7];
  points.clear();
  const uint8_t* i0 = region + size_t(first.y) * width + first.x;
  const uint8_t* i1 = i0;
  int s = 4;
  do {
    s = (s - 1) & 7;
    i1 = i0 + step[size_t(s)];
  } while (*i1 != label && s != 4);
  cv::Point pt = first;
  if (s == 4) {  // a single pixel
    points.push_back(pt);
    return;
  }
  const uint8_t* i3 = i0;
  const uint8_t* i4 = i0;
  for (;;) {
    while (s < 15) {
      i4 = i3 + step[size_t(++s)];
      if (*i4 == label) break;
    }
    s &= 7;
    points.push_back(pt);
    pt.x += kDx[s];
    pt.y += kDy[s];
    if (i4 == i0 && i3 == i1) break;
    i3 = i4;
    s = (s + 4) & 7;
  }
}

}  // namespace

bool DeskewDetector::fit_page_rect(const Work& w, uint8_t label, cv::Point corners[4]) {
  const int width = w.grey.cols, height = w.grey.rows;
  const cv::Rect found = label_box(w, label);
  if (found.empty()) return false;
  const std::vector<cv::Point>* best = nullptr;
  std::vector<std::vector<cv::Point>> contours;
  if (w.onePart) {
    // One part has one outer contour, whose bounds are the label's box.
    if (found.x == 0 || found.y == 0 || found.br().x == width || found.br().y == height) return false;
    const uint8_t* row = w.region.data() + size_t(found.y) * width;
    const auto* start = static_cast<const uint8_t*>(std::memchr(row, label, size_t(width)));
    TraceOuterBorder(w.region.data(), width, label, {int(start - row), found.y}, w.contour);
    best = &w.contour;
  } else {
    // The contours are traced on the label's box with a blank margin: the
    // same contours, in the same order, as on the whole buffer.
    const cv::Rect box = (found + cv::Size(2, 2) - cv::Point(1, 1)) & cv::Rect(0, 0, width, height);
    cv::Mat& mask = w.mask;
    mask.create(box.size(), CV_8UC1);
    const uint8_t* region = w.region.data();
    for (int y = 0; y < box.height; ++y) {
      uint8_t* row = mask.ptr<uint8_t>(y);
      const uint8_t* r = region + size_t(box.y + y) * width + box.x;
      for (int x = 0; x < box.width; ++x) row[x] = r[x] == label ? 255 : 0;
    }
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, box.tl());
    int64_t bestArea = 0;
    for (const auto& c : contours) {
      const cv::Rect r = cv::boundingRect(c);
      if (r.x == 0 || r.y == 0 || r.x + r.width == width || r.y + r.height == height) continue;
      const int64_t area = int64_t(r.width) * r.height;
      if (area > bestArea) {
        bestArea = area;
        best = &c;
      }
    }
  }
  if (!best) return false;
  cv::Point2f v[4];
  cv::minAreaRect(*best).points(v);
  auto trunc = [](cv::Point2f p) { return cv::Point(int(p.x), int(p.y)); };
  corners[0] = trunc(v[0]);
  corners[1] = trunc(v[2]);
  corners[2] = trunc(v[1]);
  corners[3] = trunc(v[3]);
  // The fitted vertices lie on pixel centres; the far side of each diagonal
  // takes in its last pixel.
  for (int k = 0; k < 4; k += 2) {
    cv::Point& a = corners[k];
    cv::Point& b = corners[k + 1];
    (a.x >= b.x ? a : b).x += 1;
    (a.y >= b.y ? a : b).y += 1;
  }
  return true;
}

cv::Size DeskewDetector::rotated_canvas(int width, int height, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  return {int(std::fabs(float(height) * s) + std::fabs(float(width) * c)),
          int(std::fabs(float(height) * c) + std::fabs(float(width) * s))};
}

void DeskewDetector::canvas_box(const cv::Point corners[4], cv::Size source, float angle, int flag, int box[4]) {
  const cv::Size canvas = rotated_canvas(source.width, source.height, angle);
  const float theta = 2.0f * kPi - angle;
  const float s = std::sin(theta), c = std::cos(theta);
  const float hw = float(source.width) / 2.0f, hh = float(source.height) / 2.0f;
  const float tx = -hw * c + hh * s + float(canvas.width) / 2.0f;
  const float ty = -hw * s - hh * c + float(canvas.height) / 2.0f;
  std::array<int, 4> xs{}, ys{};
  for (int i = 0; i < 4; ++i) {
    const float x = float(corners[i].x), y = float(corners[i].y);
    xs[i] = int(x * c - y * s + tx);
    ys[i] = int(x * s + y * c + ty);
  }
  int l, t, r, b;
  if (flag == 1) {
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    l = xs[1], t = ys[1], r = xs[2], b = ys[2];
  } else {
    l = 0xFFFF, t = 0xFFFF, r = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
      l = std::min(l, xs[i]);
      t = std::min(t, ys[i]);
      r = std::max(r, xs[i]);
      b = std::max(b, ys[i]);
    }
  }
  // The +1 of the rectangle fit and the working-scale multiply can reach past
  // the canvas: keep the box on it so the cut-out can always be made.
  l = std::clamp(l, 0, canvas.width);
  t = std::clamp(t, 0, canvas.height);
  r = std::clamp(r, l, canvas.width);
  b = std::clamp(b, t, canvas.height);
  box[0] = l;
  box[1] = t;
  box[2] = r;
  box[3] = b;
}

void DeskewDetector::sort_corners(cv::Point corners[4]) {
  int sx = 0, sy = 0;
  for (int i = 0; i < 4; ++i) {
    sx += corners[i].x;
    sy += corners[i].y;
  }
  const int cx = sx / 4, cy = sy / 4;
  std::array<std::pair<float, cv::Point>, 4> keyed;
  for (int i = 0; i < 4; ++i) keyed[i] = {PolarAngle(corners[i], cx, cy), corners[i]};
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < 4; ++i) corners[i] = keyed[i].second;
}

int DeskewDetector::auto_rotate(const cv::Mat& src, float* angle, cv::Point corners[4], int box[4],
                                int flag) const {
  if (!ValidImage(src) || !angle || !corners || !box) return kBadArguments;
  return WithMemoryGuard(kOutOfMemory, [&]() -> int {
    Work& w = ThreadWork();
    if (const int r = prepare(src, w); r != kFound) return r;
    find_search_box(w);
    w.level = otsu_level(w.histogram);
    if (w.level >= 1 && w.level <= 14) return kRejected;
    int cx = 0, cy = 0;
    if (const int r = bright_centroid(w, cx, cy); r != kFound) return r;
    if (const int r = grow_page_region(w, cx, cy); r != kFound) return r;

    cv::Point found[4];
    float a = 0;
    find_page_corners(w, 0, found, a);
    for (cv::Point& p : found) p *= w.scale;
    canvas_box(found, src.size(), a, flag, box);
    sort_corners(found);
    *angle = a;
    for (int i = 0; i < 4; ++i) corners[i] = found[i];
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if (std::sqrt(double(SquaredDistance(found[i], found[j]))) < kMinCornerSeparation) return kRejected;
    return kFound;
  });
}

int DeskewDetector::image_rotate_crop(const cv::Mat& src, cv::Mat& dst, float angle, int left, int top, int right,
                                      int bottom) const {
  if (!ValidImage(src) || dst.empty()) return kCropBadArguments;
  if (left < 0 || top < 0 || right < left || bottom < top) return kCropBadArguments;
  const int width = src.cols, height = src.rows;
  const cv::Size canvas = rotated_canvas(width, height, angle);
  if (right > canvas.width || bottom > canvas.height) return kCropBadArguments;
  if (dst.cols != right - left || dst.rows != bottom - top || dst.type() != src.type()) return kCropBadArguments;
  return WithMemoryGuard(kCropOutOfMemory, [&]() -> int {
    const cv::Point2f centre(float(width / 2) + 0.5f, float(height / 2) + 0.5f);
    cv::Mat m = cv::getRotationMatrix2D(centre, double(angle) * 180.0 / kCropPi, 1.0);
    // Centre the turned image on the enlarged canvas, then warp only the box:
    // the same pixels as turning the whole canvas and copying the box out,
    // without the canvas.
    m.at<double>(0, 2) += double((canvas.width - width) / 2) - left;
    m.at<double>(1, 2) += double((canvas.height - height) / 2) - top;
    const uchar* before = dst.data;
    cv::warpAffine(src, dst, m, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    CV_Assert(dst.data == before);
    return kCropDone;
  });
}

namespace {

// The turn of image_rotate_crop as the destination-to-source map warpAffine
// makes of it: the same inversion, step by step, so that a warp given this
// map with WARP_INVERSE_MAP samples the very same source points.
void InvertTurn(const double forward[6], double map[6]) {
  double d = forward[0] * forward[4] - forward[1] * forward[3];
  d = d != 0 ? 1. / d : 0;
  map[0] = forward[4] * d;
  map[1] = forward[1] * -d;
  map[3] = forward[3] * -d;
  map[4] = forward[0] * d;
  map[2] = -map[0] * forward[2] - map[1] * forward[5];
  map[5] = -map[3] * forward[2] - map[4] * forward[5];
}

// The source point of destination row y's first pixel, as warpAffine
// computes it for a map: a row coefficient times the row plus the offset,
// the product rounded before the sum (never fused).
double RowStart(double perRow, double offset, int y) {
  const volatile double product = perRow * double(y);
  return product + offset;
}

// The turn samples in fixed point as the warp does: a source position in
// 1/1024 pixel, rounded to 1/32 pixel, whose whole part picks the 2 x 2
// pixels and whose fraction (fx, fy) weighs them by (32 - f, f) each way.
// The weighted sum in 1/1024 is rounded once; splitting it into the two
// ways is the same integer. A pixel past the source counts as black.
constexpr int kPositionBits = 10, kFractionBits = 5;
constexpr int kFractionMask = (1 << kFractionBits) - 1;

// The rounding that brings a position to 1/32 pixel.
constexpr int kPositionRound = 1 << (kPositionBits - kFractionBits - 1);

// Column steps of the positions, one each way per destination column.
struct TurnSteps {
  std::vector<int> dx, dy;
  double perColumn[2] = {};  // the map's column coefficients they were made from
};

int FixedPoint(double v) { return int(std::lrint(v * double(1 << kPositionBits))); }

int ClampShort(int v) { return std::clamp(v, -32768, 32767); }

// Asks for the source row two below p, which may lie past the image (the
// address is only a hint then, never read).
inline void PrefetchTwoRowsBelow(const uint8_t* p, size_t step) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + 2 * step));
}

template <int C>
inline void BlendInside(const uint8_t* p, size_t step, int fx, int fy, uint8_t* out) {
  const uint8_t* q = p + step;
  for (int c = 0; c < C; ++c) {
    const int h0 = (int(p[c]) << kFractionBits) + fx * (int(p[c + C]) - int(p[c]));
    const int h1 = (int(q[c]) << kFractionBits) + fx * (int(q[c + C]) - int(q[c]));
    out[c] = uint8_t(((h0 << kFractionBits) + fy * (h1 - h0) + 512) >> 10);
  }
}

// A colour pixel with its three channels in 21-bit lanes of one word: the
// sums stay below 2^21 (32 x 32 x 255 + 512), so one multiply weighs all
// three. p's pair is read as its first and its last four bytes.
inline uint64_t ChannelLanes(uint32_t bgr) {
  return uint64_t(bgr & 0xFF) | (uint64_t(bgr & 0xFF00) << 13) | (uint64_t(bgr & 0xFF0000) << 26);
}

template <>
inline void BlendInside<3>(const uint8_t* p, size_t step, int fx, int fy, uint8_t* out) {
  auto across = [fx](const uint8_t* r) {
    uint32_t first, last;
    std::memcpy(&first, r, 4);
    std::memcpy(&last, r + 2, 4);
    return uint64_t(32 - fx) * ChannelLanes(first) + uint64_t(fx) * ChannelLanes(last >> 8);
  };
  constexpr uint64_t kHalves = 512u | (512ull << 21) | (512ull << 42);
  const uint64_t v = uint64_t(32 - fy) * across(p) + uint64_t(fy) * across(p + step) + kHalves;
  out[0] = uint8_t(v >> 10);
  out[1] = uint8_t(v >> 31);
  out[2] = uint8_t(v >> 52);
}

// A pixel whose 2 x 2 reach past the source: the missing ones are black.
template <int C>
void BlendEdge(const cv::Mat& src, int sx, int sy, int fx, int fy, uint8_t* out) {
  if (sx >= src.cols || sx + 1 < 0 || sy >= src.rows || sy + 1 < 0) {
    for (int c = 0; c < C; ++c) out[c] = 0;
    return;
  }
  auto at = [&](int x, int y, int c) -> int {
    if (x < 0 || y < 0 || x >= src.cols || y >= src.rows) return 0;
    return src.ptr<uint8_t>(y)[size_t(x) * C + c];
  };
  for (int c = 0; c < C; ++c) {
    const int h0 = (at(sx, sy, c) << kFractionBits) + fx * (at(sx + 1, sy, c) - at(sx, sy, c));
    const int h1 = (at(sx, sy + 1, c) << kFractionBits) + fx * (at(sx + 1, sy + 1, c) - at(sx, sy + 1, c));
    out[c] = uint8_t(((h0 << kFractionBits) + fy * (h1 - h0) + 512) >> 10);
  }
}

// Destination pixels [from, to) of one row whose positions start at (x0, y0).
template <int C>
void TurnRowPlain(const cv::Mat& src, const TurnSteps& steps, int x0, int y0, uint8_t* out, int from, int to) {
  const uint8_t* base = src.data;
  const size_t step = src.step[0];
  const unsigned innerW = unsigned(std::max(src.cols - 1, 0)), innerH = unsigned(std::max(src.rows - 1, 0));
  const int* dx = steps.dx.data();
  const int* dy = steps.dy.data();
  for (int x = from; x < to; ++x) {
    const int X = (x0 + dx[x]) >> (kPositionBits - kFractionBits);
    const int Y = (y0 + dy[x]) >> (kPositionBits - kFractionBits);
    const int sx = ClampShort(X >> kFractionBits), sy = ClampShort(Y >> kFractionBits);
    const int fx = X & kFractionMask, fy = Y & kFractionMask;
    if (unsigned(sx) < innerW && unsigned(sy) < innerH) {
      const uint8_t* p = base + size_t(sy) * step + size_t(sx) * C;
      // The next destination row reads the source row below these two: the
      // turn's slant crosses a source row every few pixels, too often for
      // the processor's own prefetch to follow.
      PrefetchTwoRowsBelow(p, step);
      BlendInside<C>(p, step, fx, fy, out + size_t(x) * C);
    } else
      BlendEdge<C>(src, sx, sy, fx, fy, out + size_t(x) * C);
  }
}

#pragma GCC push_options
#pragma GCC target("avx2")
// Eight destination pixels from x on: their source pixel columns and rows
// (clamped to 16 bits), whether all eight lie inside the box the row's
// loads allow ([0, innerW) by [0, innerH)), and their bilinear weights:
// bytes (32 - fx, fx) in both halves of a dword, words (32 - fy, fy) as a
// dword.
struct TurnLanes {
  __m256i sx, sy, wx, wy;
  bool inside;
};
inline TurnLanes LanesAt(const TurnSteps& steps, int x, int x0, int y0, int innerW, int innerH) {
  const __m256i X = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_set1_epi32(x0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps.dx.data() + x))),
      kPositionBits - kFractionBits);
  const __m256i Y = _mm256_srai_epi32(
      _mm256_add_epi32(_mm256_set1_epi32(y0), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps.dy.data() + x))),
      kPositionBits - kFractionBits);
  const __m256i shortMax = _mm256_set1_epi32(32767), shortMin = _mm256_set1_epi32(-32768);
  const __m256i minusOne = _mm256_set1_epi32(-1), fraction = _mm256_set1_epi32(kFractionMask);
  const __m256i whole = _mm256_set1_epi32(1 << kFractionBits);
  TurnLanes l;
  l.sx = _mm256_max_epi32(_mm256_min_epi32(_mm256_srai_epi32(X, kFractionBits), shortMax), shortMin);
  l.sy = _mm256_max_epi32(_mm256_min_epi32(_mm256_srai_epi32(Y, kFractionBits), shortMax), shortMin);
  const __m256i inside = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpgt_epi32(l.sx, minusOne), _mm256_cmpgt_epi32(_mm256_set1_epi32(innerW), l.sx)),
      _mm256_and_si256(_mm256_cmpgt_epi32(l.sy, minusOne), _mm256_cmpgt_epi32(_mm256_set1_epi32(innerH), l.sy)));
  l.inside = _mm256_movemask_epi8(inside) == -1;
  const __m256i fx = _mm256_and_si256(X, fraction), fy = _mm256_and_si256(Y, fraction);
  const __m256i wx16 = _mm256_or_si256(_mm256_sub_epi32(whole, fx), _mm256_slli_epi32(fx, 8));
  l.wx = _mm256_or_si256(wx16, _mm256_slli_epi32(wx16, 16));
  l.wy = _mm256_or_si256(_mm256_sub_epi32(whole, fy), _mm256_slli_epi32(fy, 16));
  return l;
}

// A colour row, eight pixels a step. Each 128-bit lane blends one pixel:
// its two source rows' 8 bytes side by side, shuffled into channel pairs
// [b0 b1 g0 g1 r0 r1 0 0], weighted across by (32 - fx, fx) into 16 bits,
// the two rows' sums paired and weighted down by (32 - fy, fy) into 32.
// A step with a pixel whose loads would reach past the source's rows, and
// the row's last pixels (the stores write 4 bytes ahead), go to the plain
// row.
void TurnColourRowAvx2(const cv::Mat& src, const TurnSteps& steps, int x0, int y0, uint8_t* out, int cols) {
  const uint8_t* base = src.data;
  const size_t step = src.step[0];
  int x = 0;
  // Inside: the pixel and its right neighbour are not the row's last (the
  // 8-byte loads) and the row below exists.
  const int innerW = src.cols - 2, innerH = src.rows - 1;
  const __m256i half = _mm256_set1_epi32(512);
  const __m256i vstep = _mm256_set1_epi32(int(step));
  const __m256i pairs = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1, 0, 3, 1, 4, 2, 5, -1,
                                         -1, 8, 11, 9, 12, 10, 13, -1, -1);
  const __m256i rowsPaired = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                              10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const __m256i compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                           9, 10, 12, 13, 14, -1, -1, -1, -1);
  const bool fits = src.cols >= 3 && src.rows >= 2 && double(src.rows) * double(step) < double(INT32_MAX);
  alignas(32) int offsets[8];
  for (; fits && x + 10 <= cols; x += 8) {
    const auto [sx, sy, wx, wy, inside] = LanesAt(steps, x, x0, y0, innerW, innerH);
    if (!inside) {
      TurnRowPlain<3>(src, steps, x0, y0, out, x, x + 8);
      continue;
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                       _mm256_add_epi32(_mm256_mullo_epi32(sy, vstep),
                                        _mm256_add_epi32(sx, _mm256_add_epi32(sx, sx))));
    // As in the plain row, the source row below for the next destination row.
    PrefetchTwoRowsBelow(base + offsets[0], step);
    PrefetchTwoRowsBelow(base + offsets[7], step);
    __m256i sums[4];
    for (int k = 0; k < 4; ++k) {
      const uint8_t* a = base + offsets[2 * k];
      const uint8_t* b = base + offsets[2 * k + 1];
      const __m128i ra = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + step)));
      const __m128i rb = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + step)));
      const __m256i bytes = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(ra), rb, 1), pairs);
      const __m256i pick = _mm256_setr_epi32(2 * k, 2 * k, 2 * k, 2 * k, 2 * k + 1, 2 * k + 1, 2 * k + 1, 2 * k + 1);
      const __m256i across = _mm256_maddubs_epi16(bytes, _mm256_permutevar8x32_epi32(wx, pick));
      const __m256i down = _mm256_madd_epi16(_mm256_shuffle_epi8(across, rowsPaired),
                                             _mm256_permutevar8x32_epi32(wy, pick));
      sums[k] = _mm256_srai_epi32(_mm256_add_epi32(down, half), 10);
    }
    // Lanes hold pixels [0 2 4 6 | 1 3 5 7] after the packs.
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(sums[0], sums[1]), _mm256_packs_epi32(sums[2], sums[3]));
    const __m256i pixels = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(packed, order), compact);
    uint8_t* o = out + size_t(x) * 3;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(pixels));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm256_extracti128_si256(pixels, 1));
  }
  TurnRowPlain<3>(src, steps, x0, y0, out, x, cols);
}
// A grey row, eight pixels a step: each dword gathers a pixel's pairs of
// the two source rows [p0 p1 q0 q1], weighted across into two words and
// down into the dword.
void TurnGreyRowAvx2(const cv::Mat& src, const TurnSteps& steps, int x0, int y0, uint8_t* out, int cols) {
  const uint8_t* base = src.data;
  const size_t step = src.step[0];
  int x = 0;
  // Inside: the 4-byte loads end on the row, and the row below exists.
  const int innerW = src.cols - 3, innerH = src.rows - 1;
  const __m256i half = _mm256_set1_epi32(512);
  const __m256i vstep = _mm256_set1_epi32(int(step)), low = _mm256_set1_epi32(0xFFFF);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const bool fits = src.cols >= 4 && src.rows >= 2 && double(src.rows) * double(step) < double(INT32_MAX);
  for (; fits && x + 8 <= cols; x += 8) {
    const auto [sx, sy, wx, wy, inside] = LanesAt(steps, x, x0, y0, innerW, innerH);
    if (!inside) {
      TurnRowPlain<1>(src, steps, x0, y0, out, x, x + 8);
      continue;
    }
    const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(sy, vstep), sx);
    const __m256i upper = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), offsets, 1);
    const __m256i lower = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + step), offsets, 1);
    const __m256i bytes = _mm256_or_si256(_mm256_and_si256(upper, low), _mm256_slli_epi32(lower, 16));
    const __m256i down = _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, wx), wy);
    const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(down, half), 10);
    const __m256i words = _mm256_packs_epi32(v, v);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(packed));
  }
  TurnRowPlain<1>(src, steps, x0, y0, out, x, cols);
}
#pragma GCC pop_options

// The rows by OpenCV's warp, for processors without AVX2, where the plain
// rows cost about twice as much for the same pixels. A band of rows is
// warped as an image of its own whose row 0 is the band's first row: its
// offsets are that row's source point. The band ends before any row whose
// point the whole warp would reach by other rounding (hardly ever), so every
// row samples what the whole warp does.
void WarpBands(const cv::Mat& src, cv::Mat& dst, const double* whole, int firstRow, int rowCount) {
  const int end = firstRow + rowCount;
  for (int y0 = firstRow; y0 < end;) {
    double band[6] = {whole[0], whole[1], RowStart(whole[1], whole[2], y0),
                      whole[3], whole[4], RowStart(whole[4], whole[5], y0)};
    int y1 = y0 + 1;
    while (y1 < end && RowStart(band[1], band[2], y1 - y0) == RowStart(whole[1], whole[2], y1) &&
           RowStart(band[4], band[5], y1 - y0) == RowStart(whole[4], whole[5], y1))
      ++y1;
    cv::Mat rows = dst.rowRange(y0, y1);
    const uchar* before = rows.data;
    cv::warpAffine(src, rows, cv::Mat(2, 3, CV_64F, band), rows.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    CV_Assert(rows.data == before);
    y0 = y1;
  }
}

}  // namespace

int DeskewDetector::image_rotate_crop_rows(const cv::Mat& src, cv::Mat& dst, float angle, int left, int top,
                                           int right, int bottom, int firstRow, int rowCount, Rows rows) const {
  if (!ValidImage(src) || dst.empty()) return kCropBadArguments;
  if (left < 0 || top < 0 || right < left || bottom < top) return kCropBadArguments;
  const int width = src.cols, height = src.rows;
  const cv::Size canvas = rotated_canvas(width, height, angle);
  if (right > canvas.width || bottom > canvas.height) return kCropBadArguments;
  if (dst.cols != right - left || dst.rows != bottom - top || dst.type() != src.type()) return kCropBadArguments;
  if (firstRow < 0 || rowCount < 0 || firstRow > dst.rows - rowCount) return kCropBadArguments;
  if (rowCount == 0) return kCropDone;
  return WithMemoryGuard(kCropOutOfMemory, [&]() -> int {
    const cv::Point2f centre(float(width / 2) + 0.5f, float(height / 2) + 0.5f);
    cv::Mat m = cv::getRotationMatrix2D(centre, double(angle) * 180.0 / kCropPi, 1.0);
    m.at<double>(0, 2) += double((canvas.width - width) / 2) - left;
    m.at<double>(1, 2) += double((canvas.height - height) / 2) - top;
    double whole[6];
    InvertTurn(m.ptr<double>(), whole);
    if (rows != kPlainRows && !kHasAvx2) {
      WarpBands(src, dst, whole, firstRow, rowCount);
      return kCropDone;
    }
    // The threads sharing a cut call for band after band of it: each keeps
    // the column steps of its last turn.
    thread_local TurnSteps steps;
    const int cols = dst.cols;
    if (steps.dx.size() != size_t(cols) || steps.perColumn[0] != whole[0] || steps.perColumn[1] != whole[3]) {
      steps.dx.resize(size_t(cols));
      steps.dy.resize(size_t(cols));
      for (int x = 0; x < cols; ++x) {
        steps.dx[size_t(x)] = FixedPoint(whole[0] * double(x));
        steps.dy[size_t(x)] = FixedPoint(whole[3] * double(x));
      }
      steps.perColumn[0] = whole[0];
      steps.perColumn[1] = whole[3];
    }
    const int channels = src.channels();
    for (int y = firstRow; y < firstRow + rowCount; ++y) {
      const int x0 = FixedPoint(RowStart(whole[1], whole[2], y)) + kPositionRound;
      const int y0 = FixedPoint(RowStart(whole[4], whole[5], y)) + kPositionRound;
      uint8_t* out = dst.ptr<uint8_t>(y);
      if (channels == 3 && rows != kPlainRows)
        TurnColourRowAvx2(src, steps, x0, y0, out, cols);
      else if (channels == 3)
        TurnRowPlain<3>(src, steps, x0, y0, out, 0, cols);
      else if (rows != kPlainRows)
        TurnGreyRowAvx2(src, steps, x0, y0, out, cols);
      else
        TurnRowPlain<1>(src, steps, x0, y0, out, 0, cols);
    }
    return kCropDone;
  });
}

}  // namespace scandesk::imaging
