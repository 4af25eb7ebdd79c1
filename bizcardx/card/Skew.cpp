/*
 * Measures how far the text in a box of a one-bit card map is tilted and reads that box out of the
 * grey image levelled. Ink profiles give the text direction, skew scores give an index into one
 * shared table of angles, and that index then drives both the turning of the map and the sampling
 * of the grey image. Grey samples at a scale other than 1 come from a cache of scaled pixels,
 * filled row by row through a two-pass scaler. The cache has to be sized with Reset first, and
 * sampling from it without filling needs an earlier fill for the same box, index, scale and frame.
 */
#include "Skew.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bizcardx/Card50.h"
#include "EdgeMap.h"

namespace {

// Index i stands for (i - 20) / 4 degrees, so 0 is -5, 20 is level and 40 is +5. Angle (in
// radians), cosine and sine are 16.16 fixed point. Index 24 is 1 degree: angle 1144, cosine 65526,
// sine 1144, shear 57.
SkewTables MakeTables() {
  SkewTables t{};
  const double kPi = 3.14159265358979323846;
  for (int i = 0; i < 41; ++i) {
    const double theta = (i - 20) * 0.25 * kPi / 180.0;
    t.angle[i] = static_cast<int32_t>(std::lround(theta * 65536.0));
    t.cosine[i] = static_cast<int32_t>(std::lround(std::cos(theta) * 65536.0));
    t.sine[i] = static_cast<int32_t>(std::lround(std::sin(theta) * 65536.0));
    // The shear is the number of columns over which a line at this angle moves by one row. At
    // index 20 the tangent is zero, so a huge value takes the place of the division.
    t.shear[i] = i == 20 ? INT32_MAX : static_cast<int32_t>(std::lround(1.0 / std::tan(theta)));
  }
  return t;
}

// An inner byte counts unless it holds a single bit between empty bytes.
bool CountsAsInk(const uint8_t* row, int b, int b0, int b1) {
  // Callers skip empty bytes first: an empty byte next to ink would return true here.
  const uint8_t v = row[b];
  if (PopCount8(v) > 1) return true;
  // A neighbour is looked up only within b0 .. b1, but its byte is tested whole, so in an edge
  // byte even bits outside the box save a lone dot.
  const bool leftInk = b > b0 && row[b - 1] != 0;
  const bool rightInk = b < b1 && row[b + 1] != 0;
  return leftInk || rightInk;
}

}  // namespace

// The table is built on the first call, once even when threads race for it, and the reference
// stays valid until the program ends.
const SkewTables& Card_SkewTables() {
  static const SkewTables tables = MakeTables();
  return tables;
}

// Gives one ink count per box row, entry 0 being box.top, in memory the caller releases with
// std::free. Null means either a bad argument or no memory. The box is not checked against the
// map's size, so it must lie inside.
int16_t* Card_RowInkProfile(const uint8_t* map, int sw, const CardBox& box) {
  if (map == nullptr || box.right < box.left || box.bottom < box.top) return nullptr;
  const int n = box.bottom - box.top + 1;
  auto* profile = static_cast<int16_t*>(std::calloc(n, sizeof(int16_t)));
  if (profile == nullptr) return nullptr;
  const int stride = BilevelStride(sw);
  const int b0 = box.left >> 3;
  const int b1 = box.right >> 3;
  for (int y = box.top; y <= box.bottom; ++y) {
    const uint8_t* row = map + static_cast<size_t>(y) * stride;
    int count = 0;
    for (int b = b0; b <= b1; ++b) {
      uint8_t v = row[b];
      if (v == 0) continue;
      // Edge bytes are cut to the box and skip the lone-dot test. With left 10 and right 21, byte
      // 1 keeps bits 2 to 7 and byte 2 keeps bits 0 to 5; a box within one byte gets both masks.
      if (b == b0 || b == b1) {
        if (b == b0) v &= BitSpanMask(box.left & 7, 7);
        if (b == b1) v &= BitSpanMask(0, box.right & 7);
        count += PopCount8(v);
      } else if (CountsAsInk(row, b, b0, b1)) {
        count += PopCount8(v);
      }
    }
    profile[y - box.top] = static_cast<int16_t>(count);
  }
  return profile;
}

// Gives one ink count per box column, entry 0 being box.left. On success the caller releases the
// array with std::free; on failure *profile is null.
int32_t Card_ColumnInkProfile(const uint8_t* map, int sw, int sh, const CardBox& box,
                              int16_t** profile) {
  *profile = nullptr;
  if (map == nullptr || sw < 1 || sh < 1 || box.right < box.left) return kCardBadArgument;
  const int n = box.right - box.left + 1;
  auto* p = static_cast<int16_t*>(std::calloc(n, sizeof(int16_t)));
  if (p == nullptr) return kCardNoMemory;
  const int stride = BilevelStride(sw);
  // The first and last rows of the map itself are left out, even when the box includes them. If no
  // row remains, the loop does not run and the profile stays zero.
  const int y0 = std::max<int>(box.top, 1);
  const int y1 = box.bottom == sh - 1 ? box.bottom - 1 : box.bottom;
  const int b0 = box.left >> 3;
  const int b1 = box.right >> 3;
  for (int y = y0; y <= y1; ++y) {
    const uint8_t* row = map + static_cast<size_t>(y) * stride;
    for (int b = b0; b <= b1; ++b) {
      if (row[b] == 0) continue;
      if (b != b0 && b != b1 && !CountsAsInk(row, b, b0, b1)) continue;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = b * 8 + bit;
        // Edge bytes are visited whole, so their bits outside the box are dropped here; without
        // this the index into p would leave the array.
        if (x < box.left || x > box.right) continue;
        if (row[b] & (0x80 >> bit)) ++p[x - box.left];
      }
    }
  }
  *profile = p;
  return 0;
}

namespace {

// Runs of entries >= t from 7 to 29 long that close inside the profile.
int CountRuns(const int16_t* p, int n, int t) {
  int runs = 0;
  int len = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] >= t) {
      ++len;
      continue;
    }
    // A run is judged only when an entry below t ends it, so one still open at the end of the
    // profile is not counted. With t = 20, eight entries of 25 followed by a 3 make one run; a run
    // of 30 makes none.
    if (len >= 7 && len <= 29) ++runs;
    len = 0;
  }
  return runs;
}

}  // namespace

// Sets the hint to 0 when the text lines run along the rows and to 1 when they run along the
// columns. It compares how often each profile breaks into runs of text-line thickness, and falls
// back on the profiles' energy when that is not clear.
int32_t Card_TextDirectionHint(const uint8_t* map, int sw, int sh, const CardBox& box,
                               int16_t* hint) {
  *hint = 0;
  if (map == nullptr || sw < 1 || sh < 1) return kCardBadArgument;
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  if (bw < 1 || bh < 1) return kCardBadArgument;
  int16_t* rows = Card_RowInkProfile(map, sw, box);
  // The arguments were checked above with the same conditions, so a null profile can only mean
  // that memory failed.
  if (rows == nullptr) return kCardNoMemory;
  int64_t sum = 0;
  for (int i = 0; i < bh; ++i) sum += rows[i];
  // Too dense to be text: in a box of 100 by 50 pixels, more than 800 counted bits end here. The
  // sum comes from the row profile, so lone dots do not add to it.
  if (static_cast<double>(sum) / (static_cast<double>(bw) * bh) > 0.16) {
    std::free(rows);
    return kCardUnsupported;
  }
  int16_t* cols = nullptr;
  const int32_t rc = Card_ColumnInkProfile(map, sw, sh, box, &cols);
  if (rc != 0) {
    std::free(rows);
    return rc;
  }
  int r = 0;
  int c = 0;
  // Nine thresholds are tried, so a strong text line adds a run at several of them and weighs more
  // than a faint one.
  for (int t = 20; t <= 60; t += 5) {
    r += CountRuns(rows, bh, t);
    c += CountRuns(cols, bw, t);
  }
  // One direction must have more than twice the runs of the other, and at least four. With r = 9
  // and c = 4 the hint is 0, with r = 4 and c = 9 it is 1; r = 5 and c = 4 goes on to the sums of
  // squares.
  if (2 * c < r && r > 3) {
    *hint = 0;
  } else if (c > 2 * r && c >= 4) {
    *hint = 1;
  } else {
    // Squares favour the profile whose ink is gathered in peaks: 20, 20, 0, 0 gives 800, while 10,
    // 10, 10, 10 gives 400 for the same ink. A tie gives 1.
    int64_t rs = 0;
    int64_t cs = 0;
    for (int i = 0; i < bh; ++i)
      if (rows[i] > 0) rs += static_cast<int64_t>(rows[i]) * rows[i];
    for (int i = 0; i < bw; ++i)
      if (cols[i] > 0) cs += static_cast<int64_t>(cols[i]) * cols[i];
    *hint = cs < rs ? 0 : 1;
  }
  std::free(rows);
  std::free(cols);
  return 0;
}

// Sums the squares of the ink counted along lines tilted by the index's angle; the score is
// highest when text lines fall into few entries. Bad arguments and failed memory both give 0, the
// same as a box without ink.
uint32_t Card_SkewScore(const uint8_t* map, int sw, int sh, const CardBox& box, int index) {
  if (map == nullptr || sw < 1 || sh < 1 || index < 0 || index > 40) return 0;
  if (box.right < box.left || box.bottom < box.top) return 0;
  const int stride = BilevelStride(sw);
  uint32_t score = 0;
  if (index == 20) {
    for (int y = box.top; y <= box.bottom; ++y) {
      const uint32_t n = RowInk(map, stride, y, box.left, box.right);
      score += n * n;
    }
    return score;
  }
  // The tilted line is approximated by n upright strips, each one row off the one before. For
  // index 24 (g = 57) and a box 200 columns wide, span is 199, n is 256 / 57 = 4 and w is 203 / 4
  // = 50. The steepest table angle has a shear of 11, so g is never zero.
  const int g = std::abs(Card_SkewTables().shear[index]);
  const int span = box.right - box.left;
  const int n = (g + span) / g;
  const int w = (n + span) / n;
  const int rows = box.bottom - box.top;
  std::vector<uint32_t> profile;
  try {
    // The largest index used below is rows + n - 1, from the last row of the last strip.
    profile.assign(rows + n, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    const int x0 = box.left + k * w;
    // The strip width is rounded up, so the last strip may have to be cut at the box: 23 columns
    // in 3 strips of 8 end with columns 16 to 22.
    const int x1 = std::min(x0 + w - 1, static_cast<int>(box.right));
    if (x0 > x1) continue;
    for (int r = 0; r <= rows; ++r) {
      // Strip k adds row r to entry r + k. Counting down from the top, an entry takes one row
      // higher per strip, which fits lines rising to the right; above index 20 the rows are
      // counted up from the bottom, which fits lines falling to the right.
      const int y = index < 20 ? box.top + r : box.bottom - r;
      profile[r + k] += RowInk(map, stride, y, x0, x1);
    }
  }
  for (uint32_t v : profile) score += v * v;
  return score;
}

// Scores indices 10 to 30, which is 2.5 degrees to either side, and gives the one with the highest
// smoothed score. For hint 1 the map is turned first, so the same row-based score serves both
// directions.
int32_t Card_EstimateSkew(const uint8_t* map, int sw, int sh, const CardBox& box, int hint,
                          int* index) {
  *index = 0;
  if (map == nullptr || sw < 1 || sh < 1 || (hint != 0 && hint != 1)) return kCardBadArgument;
  uint32_t s[41] = {};
  if (hint == 0) {
    for (int i = 10; i <= 30; ++i) s[i] = Card_SkewScore(map, sw, sh, box, i);
  } else {
    // A quarter turn: pixel (x, y) to column y, row sw - 1 - x.
    const int tw = sh;
    const int th = sw;
    const int tstride = BilevelStride(tw);
    // The buffer must start out zeroed, because the loop below only sets the ink bits.
    auto* turned = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(tstride) * th, 1));
    if (turned == nullptr) return kCardNoMemory;
    const int stride = BilevelStride(sw);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        if (BitAt(map, stride, x, y)) SetBit(turned, tstride, y, sw - 1 - x);
    // The box turns with the map, and its column limits change places so that top stays above
    // bottom: with sw = 100, columns 10 to 29 become rows 70 to 89.
    const CardBox tb{box.top, static_cast<int16_t>(sw - 1 - box.right), box.bottom,
                     static_cast<int16_t>(sw - 1 - box.left)};
    for (int i = 10; i <= 30; ++i) s[i] = Card_SkewScore(turned, tw, th, tb, i);
    std::free(turned);
  }
  uint32_t smooth[41] = {};
  smooth[10] = (s[10] + s[11]) / 2;
  // Averaging with both neighbours prefers a broad peak to a spike: 300, 900, 300 gives 500, but
  // 600, 700, 650 gives 650. The sum is taken in 64 bits because three scores may not fit in 32.
  for (int i = 11; i <= 29; ++i)
    smooth[i] = static_cast<uint32_t>((static_cast<uint64_t>(s[i - 1]) + s[i] + s[i + 1]) / 3);
  smooth[30] = (s[29] + s[30]) / 2;
  // Only a strictly higher score replaces the best one, so a tie keeps the lower index, and a box
  // without ink ends at 10.
  int best = 10;
  for (int i = 11; i <= 30; ++i)
    if (smooth[i] > smooth[best]) best = i;
  *index = best;
  return 0;
}

// Turns the whole map about its centre so that text tilted by the index's angle becomes level.
// Each ink pixel is carried forward to its place in a new map, which the caller releases with
// std::free; on failure the outputs are null and zero.
int32_t Card_RotateBilevel(const uint8_t* map, int sw, int sh, int index, uint8_t** out,
                           int* outWidth, int* outHeight) {
  *out = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  if (map == nullptr || sw < 1 || sh < 1 || index < 0 || index > 40) return kCardBadArgument;
  const int64_t c = Card_SkewTables().cosine[index];
  const int64_t s = Card_SkewTables().sine[index];
  // This is the size of the upright rectangle around the turned map, rounded. A map of 400 by 200
  // at index 24 becomes 403 by 207.
  const int w = static_cast<int>((sh * std::llabs(s) + sw * std::llabs(c) + 0x8000) >> 16);
  const int h = static_cast<int>((sw * std::llabs(s) + sh * std::llabs(c) + 0x8000) >> 16);
  const int ostride = BilevelStride(w);
  auto* dst = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(ostride) * h, 1));
  if (dst == nullptr) return kCardNoMemory;
  const int stride = BilevelStride(sw);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* row = map + static_cast<size_t>(y) * stride;
    for (int b = 0; b < stride; ++b) {
      if (row[b] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if (!(row[b] & (0x80 >> bit))) continue;
        const int x = b * 8 + bit;
        // The last byte of a row can hold padding bits beyond the width; they are not pixels.
        if (x >= sw) break;
        const int64_t dx = x - sw / 2;
        const int64_t dy = y - sh / 2;
        // Centre goes to centre, and the shift rounds down for negative values too. In the 400 by
        // 200 example, pixel (300, 100) has dx = 100 and dy = 0 and lands at (300, 101).
        const int64_t X = ((static_cast<int64_t>(w / 2) << 16) + dx * c + dy * s) >> 16;
        const int64_t Y = ((static_cast<int64_t>(h / 2) << 16) - dx * s + dy * c) >> 16;
        // Rounding the size and the centre can put a corner pixel just outside the new map, where
        // SetBit must not write.
        if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
        SetBit(dst, ostride, static_cast<int>(X), static_cast<int>(Y));
      }
    }
  }
  *out = dst;
  *outWidth = w;
  *outHeight = h;
  return 0;
}

// Blends the four pixels around a 16.16 position, using the top 8 bits of each fraction as the
// weight. Halfway between 100 and 200 on one row gives 150. Width and height must be at least 1,
// or the clamp limits would be reversed.
int Card_SampleBilinear(const uint8_t* grey, int width, int height, int64_t x16, int64_t y16) {
  const int x = static_cast<int>(std::clamp<int64_t>(x16 >> 16, 0, width - 1));
  const int y = static_cast<int>(std::clamp<int64_t>(y16 >> 16, 0, height - 1));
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

namespace {

#if defined(__SSE2__)
// ((256 - f) a + f b) >> 16 in eight 16-bit lanes (a, b up to 65280, f up
// to 255), from the halves of the two products; the results fit a byte.
inline __m128i Lerp8(__m128i a, __m128i b, __m128i f) {
  const __m128i sign = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  const __m128i wf = _mm_sub_epi16(_mm_set1_epi16(256), f);
  const __m128i loP = _mm_mullo_epi16(wf, a);
  const __m128i hiP = _mm_mulhi_epu16(wf, a);
  const __m128i loQ = _mm_mullo_epi16(f, b);
  const __m128i hiQ = _mm_mulhi_epu16(f, b);
  const __m128i sumLo = _mm_add_epi16(loP, loQ);
  // The sum of the low halves overflowed exactly when it is below one of its terms. The sign flip
  // turns the signed comparison into an unsigned one, and the mask is -1, so subtracting it adds
  // the carry. For a = b = 65280 and f = 128 both products are 127 * 65536 + 32768; the low sum
  // wraps to 0 and the result is 127 + 127 + 1 = 255.
  const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(loP, sign), _mm_xor_si128(sumLo, sign));
  return _mm_sub_epi16(_mm_add_epi16(hiP, hiQ), carry);
}

// The two 16-bit columns from p as one 32-bit lane.
inline int32_t Pair(const uint16_t* p) {
  // Copying the bytes avoids an unaligned or wrongly typed read. p[0] ends up in the low half,
  // where the plan keeps its weight 256 - f.
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

#endif

// The plan of the step covering n columns, or null when memory fails.
const ColumnPlan* PlanFor(ColumnPlan& plan, int64_t step, int n) {
  if (plan.step == step && plan.index.size() >= static_cast<size_t>(n)) return &plan;
  try {
    // An entry depends only on x and the step, so a longer row with the same step keeps what is
    // there and adds the rest; another step starts again from 0.
    const size_t from = plan.step == step ? plan.index.size() : 0;
    plan.index.resize(static_cast<size_t>(n));
    plan.weights.resize(static_cast<size_t>(n));
    // At step 98304 (1.5 columns), x = 3 lies at 4.5: index 4, f = 128, and 128 in each half of
    // the weights. Positions count from the left edge of the scaled region, so rows with different
    // left values can share a plan.
    for (size_t x = from; x < static_cast<size_t>(n); ++x) {
      const int64_t p = static_cast<int64_t>(x) * step;
      const uint32_t f = static_cast<uint32_t>((p >> 8) & 0xFF);
      plan.index[x] = static_cast<int32_t>(p >> 16);
      plan.weights[x] = (256 - f) | (f << 16);
    }
    plan.step = step;
  } catch (const std::bad_alloc&) {
    // If one vector grew and the other did not, their sizes would disagree, so the plan is
    // emptied. The caller then goes on with its scalar loop.
    plan = ColumnPlan{};
    return nullptr;
  }
  return &plan;
}

}  // namespace

namespace {

// Output pixel (x, y) is taken at source column left + x * step and row top + y * step, in 16.16.
// The two source rows are blended first, only over the columns needed, and then neighbouring
// columns are blended. It needs xa <= xb and a positive step; out[0] is pixel xa.
[[gnu::always_inline]] inline int32_t ScaledRowBody(CardScratch& scratch, const uint8_t* grey, int width, int height, int left, int top,
                                                   int64_t step, int y, int xa, int xb, uint8_t* out) {
  const int64_t py = static_cast<int64_t>(y) * step;
  const int sy = std::min<int64_t>(top + (py >> 16), height - 1);
  const int sy1 = std::min(sy + 1, height - 1);
  const int fy = static_cast<int>((py & 0xFFFF) >> 8);
  // The range runs from the first pixel's column to one past the last pixel's column, for its
  // right neighbour. With left 0 and step 98304, pixels 2 to 5 need columns 3 to 8.
  const int sxa = std::min<int64_t>(left + ((xa * step) >> 16), width - 1);
  const int sxb = std::min<int64_t>(left + ((xb * step) >> 16) + 1, width - 1);
  // Down: (256 - fy) p0 + fy p1 per source column, at most 65280.
  std::vector<uint16_t>& column = scratch.column;
  try {
    column.resize(static_cast<size_t>(sxb - sxa + 1));
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  const uint8_t* r0 = grey + static_cast<size_t>(sy) * width + sxa;
  const uint8_t* r1 = grey + static_cast<size_t>(sy1) * width + sxa;
  uint16_t* col = column.data();
  const int wy0 = 256 - fy;
  for (int k = 0; k <= sxb - sxa; ++k) col[k] = static_cast<uint16_t>(wy0 * r0[k] + fy * r1[k]);
  // Across: the two columns around each point, weighted by its fraction;
  // (256 - f) a + f b as 256 a + f (b - a). Up to the last source column
  // no neighbour needs clamping.
  const int64_t inner = static_cast<int64_t>(width - 1 - left) << 16;
  // The last x whose position is still left of the last source column. At width 10, left 0 and
  // step 98304 it is 5, which reads columns 7 and 8; x = 6 falls on column 9 and goes to the
  // clamped loop. A value of -1 sends every pixel there.
  const int64_t lastInner = inner <= 0 ? -1 : (inner + step - 1) / step - 1;
  const int fastEnd = static_cast<int>(std::min<int64_t>(lastInner, xb));
  int x = xa;
#if defined(__SSE2__)
  if (step <= (int64_t{1} << 27) && fastEnd >= xa + 7) {
    const ColumnPlan* plan = PlanFor(scratch.plan, step, fastEnd + 1);
    if (plan != nullptr) {
      const int32_t* index = plan->index.data();
      const uint32_t* weights = plan->weights.data();
      // Plan entries count from left, but col begins at source column sxa, so the base is shifted
      // by the difference.
      const uint16_t* base = col + (left - sxa);
      // Each pair (a, b) of columns is one 32-bit lane; less 32768 each it
      // is signed, and (256 - f) a + f b = madd + 256 * 32768, exactly.
      const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
      // With f = 64, a = 40000 and b = 20000, the biased values are 7232 and -12768 and madd gives
      // 571392. Adding 8388608 gives 8960000, just what 192 a + 64 b is, and the shift leaves 136.
      const __m128i back = _mm_set1_epi32(256 * 32768);
      for (; x + 7 <= fastEnd; x += 8) {
        const int32_t* ix = index + x;
        const __m128i lo = _mm_setr_epi32(Pair(base + ix[0]), Pair(base + ix[1]), Pair(base + ix[2]), Pair(base + ix[3]));
        const __m128i hi = _mm_setr_epi32(Pair(base + ix[4]), Pair(base + ix[5]), Pair(base + ix[6]), Pair(base + ix[7]));
        const __m128i wLo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x));
        const __m128i wHi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x + 4));
        const __m128i vLo = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(lo, bias), wLo), back), 16);
        const __m128i vHi = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(hi, bias), wHi), back), 16);
        const __m128i v = _mm_packs_epi32(vLo, vHi);
        // The results are at most 255, so neither pack saturates. Exactly eight bytes are stored,
        // so nothing past pixel xb is touched.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (x - xa)), _mm_packus_epi16(v, _mm_setzero_si128()));
      }
    }
  }
#endif
  // Carries on from wherever the vector loop stopped, or from xa if it did not run.
  int64_t px = static_cast<int64_t>(x) * step;
  for (; x <= fastEnd; ++x, px += step) {
    const uint16_t* q = col + (left - sxa + (px >> 16));
    const int fx = static_cast<int>((px >> 8) & 0xFF);
    out[x - xa] = static_cast<uint8_t>((256 * q[0] + fx * (q[1] - q[0])) >> 16);
  }
  // At the right edge both columns are clamped, so the last source column is blended with itself.
  for (; x <= xb; ++x, px += step) {
    const int sx = static_cast<int>(std::min<int64_t>(left + (px >> 16), width - 1));
    const int sx1 = std::min(sx + 1, width - 1);
    const int fx = static_cast<int>((px & 0xFFFF) >> 8);
    out[x - xa] = static_cast<uint8_t>(((256 - fx) * col[sx - sxa] + fx * col[sx1 - sxa]) >> 16);
  }
  return 0;
}

// Card_ScaledRow calls the function by the name given here. A parameter added to ScaledRowBody has
// to be added to both lists below as well.
CARD_AVX2_TOO(int32_t, ScaledRow,
              (CardScratch& scratch, const uint8_t* grey, int width, int height, int left, int top, int64_t step,
               int y, int xa, int xb, uint8_t* out),
              (scratch, grey, width, height, left, top, step, y, xa, xb, out))

}  // namespace

// Writes xb - xa + 1 bytes to out. An empty range succeeds without touching anything, which keeps
// the body's need for xa <= xb.
int32_t Card_ScaledRow(CardScratch& scratch, const uint8_t* grey, int width, int height, int left, int top,
                       int64_t step, int y, int xa, int xb, uint8_t* out) {
  if (xb < xa) return 0;
  return ScaledRow(scratch, grey, width, height, left, top, step, y, xa, xb, out);
}

namespace {

// Division that rounds down, where plain / rounds towards zero: -7 by 2 gives -4, not -3. The
// divisor q must be positive, so callers pass -d when d is negative.
int64_t FloorDiv(int64_t p, int64_t q) { return p >= 0 ? p / q : -((-p + q - 1) / q); }

// Both ends are included. Spans are intersected by taking the larger first and the smaller last,
// which again gives first > last when they do not meet.
struct Span {
  int first;
  int last;  // first > last: none
};

// The X in [0, n) with 0 <= a + X d < hi.
Span InsideSpan(int64_t a, int64_t d, int64_t hi, int n) {
  int64_t lo = 0;
  int64_t up = n - 1;
  // With a = -100000, d = 65536, hi = 589824 and n = 20, this gives 2 to 10: X = 2 is at 31072, X
  // = 10 at 555360, and X = 11 would be past hi.
  if (d > 0) {
    lo = -FloorDiv(a, d);                // ceil(-a / d)
    up = -FloorDiv(a - hi, d) - 1;       // ceil((hi - a) / d) - 1
  } else if (d < 0) {
    // For a falling value the limits change roles: hi sets the first X and zero the last. With a =
    // 1000, d = -300 and hi = 500 the span is 2 to 3, the values 400 and 100.
    lo = FloorDiv(a - hi, -d) + 1;
    up = FloorDiv(a, -d);
  } else if (a < 0 || a >= hi) {
    // With d zero the value is the same along the whole row, so the row is all in or all out. The
    // level index 20, whose sine is 0, comes through here for the source row.
    return {1, 0};
  }
  lo = std::max<int64_t>(lo, 0);
  up = std::min<int64_t>(up, n - 1);
  if (lo > up) return {1, 0};
  return {static_cast<int>(lo), static_cast<int>(up)};
}

// Bilinear sample at (x16, y16) whose four neighbours lie inside, p at the
// first; (256 - f) a + f b written as 256 a + f (b - a): the same integers.
inline uint8_t InnerSample(const uint8_t* p, size_t stride, int64_t x16, int64_t y16) {
  // Only the low 16 bits of the position matter, because p already points at the whole pixel.
  // Callers may therefore pass the bare fractions.
  const int fx = static_cast<int>((x16 >> 8) & 0xFF);
  const int fy = static_cast<int>((y16 >> 8) & 0xFF);
  const int a = 256 * p[0] + fy * (p[stride] - p[0]);
  const int b = 256 * p[1] + fy * (p[stride + 1] - p[1]);
  return static_cast<uint8_t>((256 * a + fx * (b - a)) >> 16);
}

#if defined(__SSE2__)
// Interior pixels X .. last of a rotated row, eight at a time while the
// eight step one source column each (a small angle: most of them), those
// past a row step reading one row further; the same integers as the scalar
// sample, in 16-bit lanes. Gives the first pixel left to the caller; x16
// and y16 follow.
[[gnu::always_inline]] inline int EightsAlongRowBody(const uint8_t* src, size_t stride, int X, int last,
                                                    int64_t& x16Out, int64_t& y16Out, int64_t c, int64_t s,
                                                    uint8_t* o) {
  // The row as a run: a pointer to the source pixel and the low 16 bits of
  // the position, stepped by whole columns and rows as they carry. A pixel
  // falls short of a column by lag; eight move at most one row.
  const int32_t ci = static_cast<int32_t>(c);
  const int32_t si = static_cast<int32_t>(s);
  // Eight pixels may cross at most one row, otherwise the lanes would need more than three source
  // rows. The largest table sine is 5712, and 8 * 5712 = 45696 passes. When refused, X and both
  // positions stay as they were.
  if (ci > 65536 || 8 * std::abs(si) >= 65536) return X;
  const int32_t lag = 65536 - ci;
  const int first = X;
  const int64_t x16 = x16Out;
  const int64_t y16 = y16Out;
  const uint8_t* p0 = src + static_cast<size_t>(y16 >> 16) * stride + static_cast<size_t>(x16 >> 16);
  int32_t xl = static_cast<int32_t>(x16 & 0xFFFF);
  int32_t yl = static_cast<int32_t>(y16 & 0xFFFF);
  // One correction is enough, because a step of up to eight pixels changes yl by less than 65536.
  auto rowCarry = [&] {
    if (yl >= 65536) {
      yl -= 65536;
      p0 += stride;
    } else if (yl < 0) {
      yl += 65536;
      p0 -= stride;
    }
  };
  const __m128i zero = _mm_setzero_si128();
  const __m128i sign = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  auto bytes = [&](const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  auto blend = [](__m128i m, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(m, yes), _mm_andnot_si128(m, no));
  };
  // The low 16 bits of the position of lane k: the fractions are their high
  // bytes, and the lanes move on by 8 c and 8 s, wrapping.
  auto low16 = [](int32_t v, int32_t d) {
    const int16_t b = static_cast<int16_t>(static_cast<uint16_t>(v));
    const int16_t e = static_cast<int16_t>(static_cast<uint16_t>(d));
    return _mm_add_epi16(_mm_set1_epi16(b), _mm_mullo_epi16(_mm_set1_epi16(e), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)));
  };
  const __m128i c8 = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(8 * ci)));
  const __m128i s8 = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(8 * si)));
  __m128i lx = low16(xl, ci);
  __m128i ly = low16(yl, si);
  while (X + 7 <= last) {
    const uint8_t* p1 = p0 + stride;
    // Lane k lies k columns on, less k * lag. All eight fall on consecutive columns only if the
    // fraction covers 7 * lag: at index 24 lag is 10, so a fraction below 70 is taken pixel by
    // pixel until it has wrapped. At index 20 lag is 0 and this never happens.
    if (xl < 7 * lag) {
      // A column stall inside the eight: this pixel alone.
      o[X] = InnerSample(p0, stride, xl, yl);
      ++X;
      xl += ci;
      // Moves on by one column, or by none at the stall itself: 5 + 65526 = 65531 stays on the
      // same column.
      p0 += xl >> 16;
      xl &= 0xFFFF;
      yl += si;
      rowCarry();
      lx = low16(xl, ci);
      ly = low16(yl, si);
      continue;
    }
    // The row of the last lane tells whether the eight cross into another row. With yl = 60000 and
    // si = 1144 it is 68008, so some lanes do: lane 4 is at 64576, lane 5 at 65720.
    const int32_t y7 = yl + 7 * si;
    const int dy = y7 >= 65536 ? 1 : (y7 < 0 ? -1 : 0);
    const __m128i fx = _mm_srli_epi16(lx, 8);
    const __m128i fy = _mm_srli_epi16(ly, 8);
    __m128i q00 = bytes(p0);
    __m128i q10 = bytes(p0 + 1);
    __m128i q01 = bytes(p1);
    __m128i q11 = bytes(p1 + 1);
    if (dy != 0) {
      // The lanes past the row step read one row further (the pixels there
      // are inner too, so that row exists). 7 |s| < 65536, so a lane has
      // stepped exactly when its low 16 bits wrapped past lane 0's.
      const __m128i lane0 = _mm_xor_si128(_mm_set1_epi16(static_cast<int16_t>(yl)), sign);
      const __m128i lanes = _mm_xor_si128(ly, sign);
      // Moving down, a wrapped lane holds a smaller value than lane 0 (184 against 60000 in lane 5
      // of that example); moving up, a larger one. The sign flip on both sides makes the
      // comparison unsigned.
      const __m128i moved = dy > 0 ? _mm_cmpgt_epi16(lane0, lanes) : _mm_cmpgt_epi16(lanes, lane0);
      if (dy > 0) {
        const uint8_t* p2 = p1 + stride;
        // The order matters: the upper samples must take over the old lower ones before those are
        // replaced by the next row. The other branch does the same in mirror image.
        q00 = blend(moved, q01, q00);
        q10 = blend(moved, q11, q10);
        q01 = blend(moved, bytes(p2), q01);
        q11 = blend(moved, bytes(p2 + 1), q11);
      } else {
        const uint8_t* pm = p0 - stride;
        q01 = blend(moved, q00, q01);
        q11 = blend(moved, q10, q11);
        q00 = blend(moved, bytes(pm), q00);
        q10 = blend(moved, bytes(pm + 1), q10);
      }
    }
    // 256 a + f (b - a) lies in 0 .. 65280, so 16-bit wrap-around is exact.
    const __m128i a = _mm_add_epi16(_mm_slli_epi16(q00, 8), _mm_mullo_epi16(fy, _mm_sub_epi16(q01, q00)));
    const __m128i b = _mm_add_epi16(_mm_slli_epi16(q10, 8), _mm_mullo_epi16(fy, _mm_sub_epi16(q11, q10)));
    const __m128i v = Lerp8(a, b, fx);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + X), _mm_packus_epi16(v, zero));
    lx = _mm_add_epi16(lx, c8);
    ly = _mm_add_epi16(ly, s8);
    X += 8;
    // Eight pixels cover eight columns less 8 * lag, so the pointer moves by 8 and a negative
    // fraction borrows one column back. With lag 10, a fraction of 75 becomes -5, then 65531 one
    // column earlier.
    xl -= 8 * lag;
    p0 += 8;
    if (xl < 0) {
      xl += 65536;
      --p0;
    }
    yl += 8 * si;
    rowCarry();
  }
  // The full positions are worked out from the starting values, so that the caller can go on at X
  // with exact ones.
  x16Out = x16 + (X - first) * c;
  y16Out = y16 + (X - first) * s;
  return X;
}

CARD_AVX2_TOO(int, EightsAlongRow,
              (const uint8_t* src, size_t stride, int X, int last, int64_t& x16Out, int64_t& y16Out, int64_t c,
               int64_t s, uint8_t* o),
              (src, stride, X, last, x16Out, y16Out, c, s, o))
#endif

// The first of bits from .. end - 1 that is set (or clear), else end.
int NextBit(const uint64_t* bits, int from, int end, bool set) {
  while (from < end) {
    uint64_t w = bits[from >> 6];
    if (!set) w = ~w;
    // Bits before from are cleared, so that only later ones can be found.
    w &= ~uint64_t{0} << (from & 63);
    // The word must not be zero for the count of trailing zeros. A hit past end, such as a clear
    // bit in the row's padding, is cut to end. With from = 70 and bit 10 of word 1 set, the answer
    // is 74.
    if (w != 0) return std::min(end, (from & ~63) + __builtin_ctzll(w));
    from = (from | 63) + 1;
  }
  return end;
}

// Sets bits from .. end - 1, a word at a time.
void SetBits(uint64_t* bits, int from, int end) {
  while (from < end) {
    const int n = std::min(end - from, 64 - (from & 63));
    // A shift by 64 is undefined, so a whole word gets its own case. Bits 60 to 69 are set as four
    // bits in the first word and six in the next.
    const uint64_t run = n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1) << (from & 63);
    bits[from >> 6] |= run;
    from += n;
  }
}

// Fills the scaled-image cache over rows ya .. yb, columns xa .. xb, where it
// holds nothing yet, in runs along the rows.
int32_t FillScaledCache(CardScratch& scratch, const uint8_t* grey, int width, int height, int64_t step, RotatedSampleCache& cache,
                     int xa, int xb, int ya, int yb) {
  const int words = cache.FilledWords();
  for (int y = ya; y <= yb; ++y) {
    uint64_t* filled = cache.filled.data() + static_cast<size_t>(y) * words;
    uint8_t* values = cache.values.get() + static_cast<size_t>(y) * cache.width;
    int x = xa;
    while (x <= xb) {
      // The gap a .. e - 1 is the next stretch without values, so pixels already scaled for an
      // overlapping box are not computed again.
      const int a = NextBit(filled, x, xb + 1, false);
      if (a > xb) break;
      const int e = NextBit(filled, a, xb + 1, true);
      if (const int32_t rc = Card_ScaledRow(scratch, grey, width, height, 0, 0, step, y, a, e - 1, values + a); rc != 0)
        return rc;
      // The marks follow only after the row has been written, so a failed row still counts as
      // empty. Marks and values change without a lock: two threads must not fill one cache at the
      // same time.
      SetBits(filled, a, e);
      x = e;
    }
  }
  return 0;
}

}  // namespace

namespace {

// Fills the cache under a box whose pixel (0, 0) maps to (x00, y00): the
// box's corners bound the scaled pixels it reads.
int32_t FillCacheUnder(CardScratch& scratch, const uint8_t* grey, int width, int height, int64_t step, RotatedSampleCache& cache, int sw,
                    int shh, int64_t x00, int64_t y00, int64_t c, int64_t s, int bw, int bh) {
  int64_t xs[4];
  int64_t ys[4];
  // Bit 0 of k chooses the right side and bit 1 the bottom. The mapping is linear, so its extremes
  // lie at the corners.
  for (int k = 0; k < 4; ++k) {
    const int64_t ex = (k & 1) ? bw - 1 : 0;
    const int64_t ey = (k & 2) ? bh - 1 : 0;
    xs[k] = (x00 + ex * c - ey * s) >> 16;
    ys[k] = (y00 + ex * s + ey * c) >> 16;
  }
  // The + 1 takes in the right and lower neighbours of each sample. A 100 by 50 box at index 24
  // with x00 = y00 = 0 needs columns 0 to 99 and rows 0 to 51, before the cut to the scaled image.
  const int64_t xa = std::max<int64_t>(*std::min_element(xs, xs + 4), 0);
  const int64_t xb = std::min<int64_t>(*std::max_element(xs, xs + 4) + 1, sw - 1);
  const int64_t ya = std::max<int64_t>(*std::min_element(ys, ys + 4), 0);
  const int64_t yb = std::min<int64_t>(*std::max_element(ys, ys + 4) + 1, shh - 1);
  // A box wholly off the scaled image reads none of its pixels, so there is nothing to fill.
  if (xa > xb || ya > yb) return 0;
  return FillScaledCache(scratch, grey, width, height, step, cache, static_cast<int>(xa), static_cast<int>(xb),
                    static_cast<int>(ya), static_cast<int>(yb));
}

}  // namespace

// The size is zero until both allocations have succeeded, so a failure leaves a cache without
// values or size. An empty image counts as success.
bool RotatedSampleCache::Reset(int w, int h) {
  width = 0;
  height = 0;
  values.reset();
  if (w < 1 || h < 1) return true;
  try {
    // The values are written before they are read: no need to clear them.
    values = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(w) * h);
    // One bit per pixel, with each row starting on a new word: width 130 takes 3 words.
    // FillScaledCache steps through the rows by FilledWords(), which has to agree with this.
    filled.assign(static_cast<size_t>((w + 63) / 64) * h, 0);
  } catch (const std::bad_alloc&) {
    values.reset();
    filled.clear();
    return false;
  }
  width = w;
  height = h;
  return true;
}

// Does only the filling half of the sampling, so that Card_SampleRotatedFromCache can later read
// the same box. At r = 1 there is nothing to do, because the grey image is then read directly.
int32_t Card_FillRotatedCache(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, int index, float r,
                              RotatedSampleCache& cache, int frameWidth, int frameHeight) {
  if (grey == nullptr || width < 1 || height < 1 || index < 0 || index > 40) return kCardBadArgument;
  if (r == 1.0f) return 0;
  const int sw = static_cast<int>(width * r);
  const int shh = static_cast<int>(height * r);
  // The cache must already have been sized for the scaled image by Reset.
  if (r == 0.0f || cache.Size() < static_cast<size_t>(sw) * shh) return kCardBadArgument;
  // For a positive r this is 65536 / r rounded down, plus 1: r = 0.75 gives 87382. SampleRotated
  // uses the same formula, and the two must stay alike, or one cache would hold pixels of two
  // different scales.
  const int64_t step = 1 - static_cast<int64_t>(std::trunc(-65536.0 / r));
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  if (bw < 1 || bh < 1) return 0;
  const int64_t c = Card_SkewTables().cosine[index];
  const int64_t s = Card_SkewTables().sine[index];
  const int64_t dx0 = box.left - frameWidth / 2;
  const int64_t dy0 = box.top - frameHeight / 2;
  // sw << 15 is half the scaled width in 16.16, keeping the half pixel of an odd width: 301 gives
  // 150.5. The offsets from the frame's centre are turned the opposite way to Card_RotateBilevel,
  // leading from the levelled frame back to the source.
  const int64_t x00 = (static_cast<int64_t>(sw) << 15) + dx0 * c - dy0 * s;
  const int64_t y00 = (static_cast<int64_t>(shh) << 15) + dx0 * s + dy0 * c;
  return FillCacheUnder(scratch, grey, width, height, step, cache, sw, shh, x00, y00, c, s, bw, bh);
}

namespace {

// Writes bw * bh bytes to out, row after row without gaps. With fill false, the scaled pixels
// under the box must already be in the cache, because their marks are not looked at here.
int32_t SampleRotated(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, int index, float r,
                      RotatedSampleCache& cache, int frameWidth, int frameHeight, uint8_t* out, bool fill) {
  if (grey == nullptr || out == nullptr || width < 1 || height < 1 || index < 0 || index > 40)
    return kCardBadArgument;
  const int64_t c = Card_SkewTables().cosine[index];
  const int64_t s = Card_SkewTables().sine[index];
  const int sw = r == 1.0f ? width : static_cast<int>(width * r);
  const int shh = r == 1.0f ? height : static_cast<int>(height * r);
  int64_t step = 65536;
  if (r != 1.0f) {
    if (r == 0.0f || cache.Size() < static_cast<size_t>(sw) * shh) return kCardBadArgument;
    step = 1 - static_cast<int64_t>(std::trunc(-65536.0 / r));
  }
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  if (bw < 1 || bh < 1) return 0;
  // Source position of box pixel (X, Y) in 16.16; it moves by (c, s) along a
  // row and by (-s, c) down a column.
  const int64_t dx0 = box.left - frameWidth / 2;
  const int64_t dy0 = box.top - frameHeight / 2;
  const int64_t x00 = (static_cast<int64_t>(sw) << 15) + dx0 * c - dy0 * s;
  const int64_t y00 = (static_cast<int64_t>(shh) << 15) + dx0 * s + dy0 * c;
  const uint8_t* src = grey;
  size_t srcStride = static_cast<size_t>(width);
  if (r != 1.0f) {
    // Filling comes before any sample is read, since Reset leaves the cache's values unset.
    if (fill) {
      const int32_t rc = FillCacheUnder(scratch, grey, width, height, step, cache, sw, shh, x00, y00, c, s, bw, bh);
      if (rc != 0) return rc;
    }
    src = cache.values.get();
    srcStride = static_cast<size_t>(cache.width);
  }
  const int64_t xLimit = static_cast<int64_t>(sw) << 16;
  const int64_t yLimit = static_cast<int64_t>(shh) << 16;
  // Points off the scaled image are paper; next to its last row or column
  // the neighbours are clamped.
  auto edgeSample = [&](int64_t x16, int64_t y16) -> uint8_t {
    if (x16 < 0 || y16 < 0 || x16 >= xLimit || y16 >= yLimit) return 255;
    const int x0 = static_cast<int>(x16 >> 16);
    const int y0 = static_cast<int>(y16 >> 16);
    const int x1 = x0 + 1 < sw ? x0 + 1 : sw - 1;
    const uint8_t* p0 = src + static_cast<size_t>(y0) * srcStride;
    const uint8_t* p1 = y0 + 1 < shh ? p0 + srcStride : p0;
    const int fx = static_cast<int>((x16 & 0xFFFF) >> 8);
    const int fy = static_cast<int>((y16 & 0xFFFF) >> 8);
    return static_cast<uint8_t>(((256 - fx) * ((256 - fy) * p0[x0] + fy * p1[x0]) +
                                 fx * ((256 - fy) * p0[x1] + fy * p1[x1])) >> 16);
  };
  // A position below these limits has its right and lower neighbours inside the image, which
  // InnerSample needs because it does not clamp.
  const int64_t xInner = static_cast<int64_t>(sw - 1) << 16;
  const int64_t yInner = static_cast<int64_t>(shh - 1) << 16;
  for (int Y = 0; Y < bh; ++Y) {
    const int64_t xr = x00 - Y * s;
    const int64_t yr = y00 + Y * c;
    uint8_t* o = out + static_cast<size_t>(Y) * bw;
    // The pixels whose four neighbours all lie inside, unclamped.
    const Span sx = InsideSpan(xr, c, xInner, bw);
    const Span sy = InsideSpan(yr, s, yInner, bw);
    // Both coordinates change steadily along a row, so the inner pixels form one unbroken run,
    // with edge pixels only before and after it.
    const int first = std::max(sx.first, sy.first);
    const int last = std::min(sx.last, sy.last);
    if (first > last) {
      for (int X = 0; X < bw; ++X) o[X] = edgeSample(xr + X * c, yr + X * s);
      continue;
    }
    for (int X = 0; X < first; ++X) o[X] = edgeSample(xr + X * c, yr + X * s);
    int64_t x16 = xr + first * c;
    int64_t y16 = yr + first * s;
    int X = first;
#if defined(__SSE2__)
    X = EightsAlongRow(src, srcStride, X, last, x16, y16, c, s, o);
    // Stepping back is allowed only if eight inner pixels exist; otherwise the scalar loop takes
    // the rest.
    if (X <= last && last - 7 >= first) {
      // The last eight once more, ending at last: the pixels redone get the
      // same values.
      X = last - 7;
      x16 = xr + X * c;
      y16 = yr + X * s;
      X = EightsAlongRow(src, srcStride, X, last, x16, y16, c, s, o);
    }
#endif
    // Finishes what the vector code left, for example after a column stall near the end, and does
    // the whole inner run when there is none.
    for (; X <= last; ++X, x16 += c, y16 += s)
      o[X] = InnerSample(src + static_cast<size_t>(y16 >> 16) * srcStride + static_cast<size_t>(x16 >> 16),
                         srcStride, x16, y16);
    for (int X = last + 1; X < bw; ++X) o[X] = edgeSample(xr + X * c, yr + X * s);
  }
  return 0;
}

}  // namespace

// Fills whatever the box still lacks in the cache and then samples it, so no earlier fill is
// needed, only a cache of sufficient size when r is not 1.
int32_t Card_SampleRotatedGrey(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box,
                               int index, float r, RotatedSampleCache& cache, int frameWidth,
                               int frameHeight, uint8_t* out) {
  return SampleRotated(scratch, grey, width, height, box, index, r, cache, frameWidth, frameHeight, out, true);
}

// Reads the cache as it stands. Unless r is 1, call Card_FillRotatedCache first with the same box,
// index, r and frame size, or unwritten values would be sampled.
int32_t Card_SampleRotatedFromCache(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, int index,
                                    float r, RotatedSampleCache& cache, int frameWidth, int frameHeight,
                                    uint8_t* out) {
  return SampleRotated(scratch, grey, width, height, box, index, r, cache, frameWidth, frameHeight, out, false);
}
