#include "Skew.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bizcardx/Card50.h"
#include "EdgeMap.h"

namespace {

SkewTables MakeTables() {
  SkewTables t{};
  const double kPi = 3.14159265358979323846;
  for (int i = 0; i < 41; ++i) {
    const double theta = (i - 20) * 0.25 * kPi / 180.0;
    t.angle[i] = static_cast<int32_t>(std::lround(theta * 65536.0));
    t.cosine[i] = static_cast<int32_t>(std::lround(std::cos(theta) * 65536.0));
    t.sine[i] = static_cast<int32_t>(std::lround(std::sin(theta) * 65536.0));
    t.shear[i] = i == 20 ? INT32_MAX : static_cast<int32_t>(std::lround(1.0 / std::tan(theta)));
  }
  return t;
}

// An inner byte counts unless it holds a single bit between empty bytes.
bool CountsAsInk(const uint8_t* row, int b, int b0, int b1) {
  const uint8_t v = row[b];
  if (PopCount8(v) > 1) return true;
  const bool leftInk = b > b0 && row[b - 1] != 0;
  const bool rightInk = b < b1 && row[b + 1] != 0;
  return leftInk || rightInk;
}

}  // namespace

const SkewTables& Card_SkewTables() {
  static const SkewTables tables = MakeTables();
  return tables;
}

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

int32_t Card_ColumnInkProfile(const uint8_t* map, int sw, int sh, const CardBox& box,
                              int16_t** profile) {
  *profile = nullptr;
  if (map == nullptr || sw < 1 || sh < 1 || box.right < box.left) return kCardBadArgument;
  const int n = box.right - box.left + 1;
  auto* p = static_cast<int16_t*>(std::calloc(n, sizeof(int16_t)));
  if (p == nullptr) return kCardNoMemory;
  const int stride = BilevelStride(sw);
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
    if (len >= 7 && len <= 29) ++runs;
    len = 0;
  }
  return runs;
}

}  // namespace

int32_t Card_TextDirectionHint(const uint8_t* map, int sw, int sh, const CardBox& box,
                               int16_t* hint) {
  *hint = 0;
  if (map == nullptr || sw < 1 || sh < 1) return kCardBadArgument;
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  if (bw < 1 || bh < 1) return kCardBadArgument;
  int16_t* rows = Card_RowInkProfile(map, sw, box);
  if (rows == nullptr) return kCardNoMemory;
  int64_t sum = 0;
  for (int i = 0; i < bh; ++i) sum += rows[i];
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
  for (int t = 20; t <= 60; t += 5) {
    r += CountRuns(rows, bh, t);
    c += CountRuns(cols, bw, t);
  }
  if (2 * c < r && r > 3) {
    *hint = 0;
  } else if (c > 2 * r && c >= 4) {
    *hint = 1;
  } else {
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
  const int g = std::abs(Card_SkewTables().shear[index]);
  const int span = box.right - box.left;
  const int n = (g + span) / g;
  const int w = (n + span) / n;
  const int rows = box.bottom - box.top;
  std::vector<uint32_t> profile;
  try {
    profile.assign(rows + n, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int k = 0; k < n; ++k) {
    const int x0 = box.left + k * w;
    const int x1 = std::min(x0 + w - 1, static_cast<int>(box.right));
    if (x0 > x1) continue;
    for (int r = 0; r <= rows; ++r) {
      const int y = index < 20 ? box.top + r : box.bottom - r;
      profile[r + k] += RowInk(map, stride, y, x0, x1);
    }
  }
  for (uint32_t v : profile) score += v * v;
  return score;
}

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
    auto* turned = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(tstride) * th, 1));
    if (turned == nullptr) return kCardNoMemory;
    const int stride = BilevelStride(sw);
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        if (BitAt(map, stride, x, y)) SetBit(turned, tstride, y, sw - 1 - x);
    const CardBox tb{box.top, static_cast<int16_t>(sw - 1 - box.right), box.bottom,
                     static_cast<int16_t>(sw - 1 - box.left)};
    for (int i = 10; i <= 30; ++i) s[i] = Card_SkewScore(turned, tw, th, tb, i);
    std::free(turned);
  }
  uint32_t smooth[41] = {};
  smooth[10] = (s[10] + s[11]) / 2;
  for (int i = 11; i <= 29; ++i)
    smooth[i] = static_cast<uint32_t>((static_cast<uint64_t>(s[i - 1]) + s[i] + s[i + 1]) / 3);
  smooth[30] = (s[29] + s[30]) / 2;
  int best = 10;
  for (int i = 11; i <= 30; ++i)
    if (smooth[i] > smooth[best]) best = i;
  *index = best;
  return 0;
}

int32_t Card_RotateBilevel(const uint8_t* map, int sw, int sh, int index, uint8_t** out,
                           int* outWidth, int* outHeight) {
  *out = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  if (map == nullptr || sw < 1 || sh < 1 || index < 0 || index > 40) return kCardBadArgument;
  const int64_t c = Card_SkewTables().cosine[index];
  const int64_t s = Card_SkewTables().sine[index];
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
        if (x >= sw) break;
        const int64_t dx = x - sw / 2;
        const int64_t dy = y - sh / 2;
        const int64_t X = ((static_cast<int64_t>(w / 2) << 16) + dx * c + dy * s) >> 16;
        const int64_t Y = ((static_cast<int64_t>(h / 2) << 16) - dx * s + dy * c) >> 16;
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

int32_t Card_SampleRotatedGrey(const uint8_t* grey, int width, int height, const CardBox& box,
                               int index, float r, RotatedSampleCache& cache, int frameWidth,
                               int frameHeight, uint8_t* out) {
  if (grey == nullptr || out == nullptr || width < 1 || height < 1 || index < 0 || index > 40)
    return kCardBadArgument;
  const int64_t c = Card_SkewTables().cosine[index];
  const int64_t s = Card_SkewTables().sine[index];
  const int sw = r == 1.0f ? width : static_cast<int>(width * r);
  const int shh = r == 1.0f ? height : static_cast<int>(height * r);
  int64_t step = 65536;
  if (r != 1.0f) {
    if (r == 0.0f || cache.values.size() < static_cast<size_t>(sw) * shh) return kCardBadArgument;
    step = 1 - static_cast<int64_t>(std::trunc(-65536.0 / r));
  }
  auto scaled = [&](int x, int y) -> int {
    const size_t k = static_cast<size_t>(y) * cache.width + x;
    if (!cache.flags[k]) {
      cache.values[k] = static_cast<uint8_t>(Card_SampleBilinear(grey, width, height, x * step, y * step));
      cache.flags[k] = 1;
    }
    return cache.values[k];
  };
  const int bw = box.right - box.left + 1;
  for (int Y = box.top; Y <= box.bottom; ++Y)
    for (int X = box.left; X <= box.right; ++X) {
      const int64_t dx = X - frameWidth / 2;
      const int64_t dy = Y - frameHeight / 2;
      const int64_t x16 = (static_cast<int64_t>(sw) << 15) + dx * c - dy * s;
      const int64_t y16 = (static_cast<int64_t>(shh) << 15) + dx * s + dy * c;
      int v = 255;
      if (x16 >= 0 && y16 >= 0 && (x16 >> 16) < sw && (y16 >> 16) < shh) {
        if (r == 1.0f) {
          v = Card_SampleBilinear(grey, width, height, x16, y16);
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
