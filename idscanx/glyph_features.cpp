/*
 * Reduces a 0/1 glyph image to a 64-byte vector. CleanGlyph strips specks in place, NormaliseGlyph
 * thins heavy strokes and resamples the glyph into the square, ExtractGlyphFeatures counts stroke
 * directions and ink density there, and ProjectGlyphFeatures multiplies the counts by a matrix.
 * The steps belong in that order, since each reads the kind of data the one before it writes. They
 * share direction tables built once, and the first two overwrite the same per-thread pixel buffer.
 */
#include "glyph_features.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace idscanx {
namespace {

// Planes 0..3, one hexadecimal digit per ring code (code 0 first).
constexpr const char* kPlaneDigits[4] = {
    "033636693669699C3669699C699C9CCF5221211421141447211414471447477A"
    "5221211421141447211414471447477AA7747441744141127441411241121225"
    "5221211421141447211414471447477AA7747441744141127441411241121225"
    "A7747441744141127441411241121225FCC9C996C9969663C996966396636330",
    "055A32273227611432276114611494413227611461149441611494419441C772"
    "3227611461149441611494419441C772611494419441C7729441C772C772FAA5"
    "5AAF277C277C1449277C144914494116277C1449144941161449411641167223"
    "277C14491449411614494116411672231449411641167223411672237223A550",
    "053232613261619432616194619494C732616194619494C7619494C794C7C7FA"
    "5A272714271414412714144114414172271414411441417214414172417272A5"
    "5A272714271414412714144114414172271414411441417214414172417272A5"
    "AF7C7C497C4949167C494916491616237C494916491616234916162316232350",
    "033636693669699C52212114211414475221211421141447A774744174414112"
    "5221211421141447A774744174414112A774744174414112FCC9C996C9969663"
    "3669699C699C9CCF211414471447477A211414471447477A7441411241121225"
    "211414471447477A74414112411212257441411241121225C996966396636330",
};

// Planes 0..3 are read from the digit strings; planes 4..7 are the same tables seen from the
// opposite side. Code 0x12 in plane 4 takes the value of code 0x21 in plane 0.
struct DirectionTables {
  uint8_t p[8][256];
  DirectionTables() {
    for (int d = 0; d < 4; ++d)
      for (int c = 0; c < 256; ++c) {
        char ch = kPlaneDigits[d][c];
        p[d][c] = uint8_t(ch <= '9' ? ch - '0' : ch - 'A' + 10);
      }
    // The ring turned by half a circle: the two 4-bit halves exchanged.
    for (int d = 0; d < 4; ++d)
      for (int c = 0; c < 256; ++c) p[4 + d][c] = p[d][((c & 15) << 4) | (c >> 4)];
  }
};
const DirectionTables& Tables() {
  // Built on the first call; the language guarantees a single construction even when threads race.
  static const DirectionTables t;
  return t;
}

// Scratch of one classification; reused so nothing is allocated per glyph.
struct Scratch {
  // Copy of the source pixels; the next CleanGlyph or NormaliseGlyph call on the same thread
  // overwrites it.
  std::vector<uint8_t> before;
  std::vector<int> cols;
  std::vector<int> rows;
};
Scratch& Work() {
  thread_local Scratch s;
  return s;
}

}  // namespace

int DirectionValue(int plane, int code) { return Tables().p[plane & 7][code & 255]; }

void CleanGlyph(uint8_t* image, int w, int h) {
  if ((w < 3 && h < 3) || w < 1 || h < 1 || w > 127 || h > 127) return;
  // Decisions read this untouched copy, so removing one pixel cannot start a chain that eats a
  // thin stroke from its end. The neighbour sums need pixels of exactly 0 or 1.
  auto& before = Work().before;
  before.assign(image, image + size_t(w) * size_t(h));
  auto at = [&](int x, int y) -> int {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : before[size_t(y) * size_t(w) + size_t(x)];
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((x == 0 && y < h - 1) || (x == w - 1 && y == h - 1)) continue;
      if (!at(x, y)) continue;
      const int n = at(x - 1, y - 1) + at(x, y - 1) + at(x + 1, y - 1) + at(x - 1, y) +
                    at(x + 1, y) + at(x - 1, y + 1) + at(x, y + 1) + at(x + 1, y + 1);
      // At most one neighbour means a lone dot or the tip of a thin line. Three neighbours filling
      // one side mean a bump on a straight edge.
      bool remove = n <= 1;
      if (n == 3) {
        remove = (at(x - 1, y - 1) && at(x, y - 1) && at(x + 1, y - 1)) ||
                 (at(x - 1, y + 1) && at(x, y + 1) && at(x + 1, y + 1)) ||
                 (at(x - 1, y - 1) && at(x - 1, y) && at(x - 1, y + 1)) ||
                 (at(x + 1, y - 1) && at(x + 1, y) && at(x + 1, y + 1));
      }
      if (remove) image[size_t(y) * size_t(w) + size_t(x)] = 0;
    }
  long count = 0;
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) count += image[i] != 0;
  // Integer percentage: on a 20 x 20 glyph 83 ink pixels give 20 and go on, 84 give 21 and stop.
  if (count * 100 / (long(w) * h) > 20) return;
  for (int y = 1; y <= h - 2; ++y)
    for (int x = 1; x <= w - 2; ++x) {
      // Doubles one-pixel horizontal lines downwards. The added pixel has ink above it, so the
      // next row does not extend it again.
      uint8_t* p = image + size_t(y) * size_t(w) + size_t(x);
      if (*p && !p[-w] && !p[w]) p[w] = 1;
    }
}

// Fits position(k) = lo + a*k + b*k*k so that k = 0 gives lo, k = 61 gives hi and the midpoint
// 30.5 gives the centroid f. With lo 0, hi 61 and f 30.5, a is 1 and b is 0, so each position
// equals k.
void MapProfile(const int* v, int n, int* pos) {
  long long total = 0;
  double moment = 0;
  int first = -1, last = -1;
  for (int i = 0; i < n; ++i) {
    total += v[i];
    moment += double(i) * v[i];
    if (v[i] > 0) {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (total <= 0) {
    std::fill(pos, pos + 62, 0);
    return;
  }
  const double f = moment / double(total);
  int lo = first;
  long long acc = 0;
  // Skips a faint margin: lo is the first index where the running sum reaches 1/256 of the total.
  // With a total of 1000 that takes a sum of 4, as 3 * 256 / 1000 is still 0.
  for (int i = 0; i < last; ++i) {
    acc += v[i];
    if (acc * 256 / total > 0) {
      lo = i;
      break;
    }
  }
  int hi = last;
  acc = 0;
  for (int i = last; i > lo; --i) {
    acc += v[i];
    if (acc * 256 / total > 0) {
      hi = i;
      break;
    }
  }
  const double a = (4 * f - hi - 3.0 * lo) / 61.0;
  const double b = (hi + lo - 2 * f) / 1860.5;
  pos[0] = lo;
  double e = lo;
  for (int k = 1; k <= 61; ++k) {
    // The square of k grows by 2k - 1 per step, hence the increment.
    e = e + a + (2 * k - 1) * b;
    int p = int(e);
    // A centroid close to one end bends the curve past the range, so positions are held inside the
    // profile.
    pos[k] = std::clamp(p, 0, n - 1);
  }
}

// The ratio is about half the stroke thickness, because a long bar has two edge pixels per
// cross-section: 8 pixels thick gives 8 / 2 = 4.
int GlyphStrokeWidth(const uint8_t* g, int w, int h) {
  auto ink = [&](int x, int y) { return g[size_t(y) * size_t(w) + size_t(x)] != 0; };
  long n = 0, e = 0;
  for (int y = 1; y <= h - 2; ++y)
    for (int x = 1; x <= w - 2; ++x)
      if (ink(x, y)) {
        ++n;
        if (!ink(x - 1, y) || !ink(x + 1, y) || !ink(x, y - 1) || !ink(x, y + 1)) ++e;
      }
  return (e == 0 || h < 3) ? 2 : int(n / e);
}

void NormaliseGlyph(const uint8_t* image, int w, int h, SquareImage& sq) {
  sq.fill(0);
  if (w > 256 || h > 256) {
    // Oversized input is not read; a two-row horizontal bar stands in for it.
    for (int r = 32; r <= 33; ++r)
      for (int c = 1; c <= 62; ++c) sq[size_t(r * kSquare + c)] = 1;
    return;
  }
  if (w < 1 || h < 1 || image == nullptr) return;
  Scratch& s = Work();
  s.before.assign(image, image + size_t(w) * size_t(h));
  std::vector<uint8_t>& g = s.before;
  auto ink = [&](int x, int y) { return g[size_t(y) * size_t(w) + size_t(x)] != 0; };

  const long width = GlyphStrokeWidth(g.data(), w, h);
  if (width >= 4) {
    // Filled from the uneroded pixels, so exactly one layer goes; the outermost rows and columns
    // come out blank as well. After the swap, ink reads the eroded glyph.
    std::vector<uint8_t> eroded(g.size(), 0);
    for (int y = 1; y <= h - 2; ++y)
      for (int x = 1; x <= w - 2; ++x)
        if (ink(x, y) && ink(x - 1, y) && ink(x + 1, y) && ink(x, y - 1) && ink(x, y + 1))
          eroded[size_t(y) * size_t(w) + size_t(x)] = 1;
    g.swap(eroded);
  }

  s.cols.assign(size_t(std::max(64, w + 2)), 0);
  s.rows.assign(size_t(std::max(64, h + 2)), 0);
  bool any = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) {
        ++s.cols[size_t(x)];
        ++s.rows[size_t(y)];
        any = true;
      }
  if (!any) return;
  int colMap[62], rowMap[62];
  MapProfile(s.cols.data(), w, colMap);
  MapProfile(s.rows.data(), h, rowMap);
  // Mapped pixels land in 1..62, so a stroke at the glyph's edge still has background beside it.
  for (int r = 0; r < 62; ++r)
    for (int c = 0; c < 62; ++c)
      if (ink(colMap[c], rowMap[r])) sq[size_t((r + 1) * kSquare + c + 1)] = 1;
}

// Slots 0..255 describe the first ink met from each of the four sides, 256..511 the second run on
// the same line, and 512..767 the ink count of each 4 x 4 cell.
void ExtractGlyphFeatures(const SquareImage& sq, RawFeatures& out) {
  out.fill(0);
  const auto& T = Tables();
  auto px = [&](int x, int y) -> int {
    return x < 0 || y < 0 || x >= kSquare || y >= kSquare ? 0 : sq[size_t(y * kSquare + x)];
  };
  auto code = [&](int x, int y) {
    // Bit 0 is the left neighbour and the bits run on through below, right and above. Opposite
    // neighbours are therefore four bits apart, which is why exchanging the halves turns the ring.
    return px(x - 1, y) | px(x - 1, y + 1) << 1 | px(x, y + 1) << 2 | px(x + 1, y + 1) << 3 |
           px(x + 1, y) << 4 | px(x + 1, y - 1) << 5 | px(x, y - 1) << 6 | px(x - 1, y - 1) << 7;
  };
  auto add = [&](int layer, int scan, int zone, int x, int y) {
    const int c = code(x, y);
    for (int plane = 0; plane < 8; ++plane) {
      const int base = plane == 6 ? 193 : plane * 32;
      // Layer 1, plane 2, scan 3, zone 5 is slot 256 + 64 + 24 + 5 = 349. A zone covers eight
      // lines of at most 15 each, so one plane adds no more than 120 to a slot.
      out[size_t(layer * 256 + base + scan * 8 + zone)] += T.p[plane][c];
    }
  };
  for (int i = 0; i < kSquare; ++i) {
    const int z = i / 8;
    // Scans enter from the left, top, right and bottom and stop at k = 31, so opposite scans never
    // visit the same pixel.
    for (int scan = 0; scan < 4; ++scan) {
      auto at = [&](int k, int& x, int& y) {
        switch (scan) {
          case 0: x = k, y = i; break;
          case 1: x = i, y = k; break;
          case 2: x = 63 - k, y = i; break;
          default: x = i, y = 63 - k; break;
        }
      };
      int x = 0, y = 0, k = 0;
      for (; k < 32; ++k) {
        at(k, x, y);
        if (px(x, y)) break;
      }
      if (k == 32) continue;
      add(0, scan, z, x, y);
      for (int m = k + 1; m <= 31; ++m) {
        int xm, ym, xp, yp;
        at(m, xm, ym);
        at(m - 1, xp, yp);
        if (px(xm, ym) && !px(xp, yp)) {
          add(1, scan, z, xm, ym);
          break;
        }
      }
    }
  }
  for (int y = 0; y < kSquare; ++y)
    for (int x = 0; x < kSquare; ++x)
      if (sq[size_t(y * kSquare + x)]) ++out[size_t(512 + (y / 4) * 16 + x / 4)];
}

void ProjectGlyphFeatures(const RawFeatures& in, std::span<const int16_t> matrix,
                          ProjectedFeatures& out) {
  for (int j = 0; j < 64; ++j) {
    // The span must hold at least 64 * 768 = 49152 values, because rows are reached through the
    // bare pointer.
    const int16_t* row = matrix.data() + size_t(j) * 768;
    // 64-bit sum: a matrix that overflows 32 bits still gives a defined value.
    long long s = 0;
    for (int k = 0; k < 768; ++k) s += int(row[k]) * int(in[size_t(k)]);
    // Scaled down by 32768 and centred on 127: a sum of 65536 gives 129, and -1 gives 126 because
    // the shift rounds down.
    out[size_t(j)] = uint8_t(std::clamp((s >> 15) + 127, 0LL, 255LL));
  }
}

}  // namespace idscanx
