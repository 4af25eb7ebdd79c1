/*
 * Turns a bordered ink image into 392 bytes that describe which way the outlines run and where.
 * The ink's bounding box is found first, and each axis gets a scale and a map from pixels to a
 * 21-cell grid. Every ink pixel next to background then adds short contour steps to one of eight
 * direction planes, in the cell where the step starts. Last, each plane is blurred down to 7 x 7
 * values and quantised. Apart from the square root's first estimate and the sine table, the
 * arithmetic is in integers.
 */
#include "GlyphFeatures.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "glyphk/glyphk.h"

namespace glyphk {
namespace {

// A quarter wave in 128 steps, scaled to 1024 and rounded down. The last entry is set outright, so
// the peak is exact however the floating-point sine rounds.
struct SineTable {
  int v[129];
  SineTable() {
    for (int k = 0; k <= 128; ++k) v[k] = static_cast<int>(std::floor(1024.0 * std::sin(k * M_PI / 256.0)));
    v[128] = 1024;
  }
};
const SineTable kSine;

// Blur weights by row and column distance from a block centre, 0 to 3 each way. The centres lie 3
// cells apart, so neighbouring 7 x 7 windows overlap.
constexpr int kBlur[4][4] = {{281, 213, 94, 24}, {213, 162, 72, 18}, {94, 72, 32, 8}, {24, 18, 8, 2}};
constexpr int kBlockCentre[7] = {1, 4, 7, 10, 13, 16, 19};
constexpr int kCells = 21;

// Position maps of one axis: fine = 21 x X, cell = fine >> 10, indexed from
// lo to hi inclusive.
void BuildMap(int lo, int hi, int scale, int32_t* fine, int32_t* cell) {
  const int extent = hi - lo;
  const int half = scale / 2;
  for (int x = lo; x < hi; ++x) {
    // Positions become 0..1023, shrink by the scale and are centred on 512. For a box of 4 pixels
    // at scale 1024, the second pixel gives X = 256, fine 5376 and cell 5; at scale 512 it gives X
    // = 384 and cell 7.
    int X = static_cast<int>((static_cast<int64_t>(scale) * (((x - lo) * 1024) / extent)) / 1024) - half + 512;
    X = std::clamp(X, 512 - half, 512 + half - 1);
    fine[x - lo] = 21 * X;
  }
  fine[extent] = 21 * (512 + half);
  for (int i = 0; i <= extent; ++i) cell[i] = fine[i] >> 10;
}

}  // namespace

// The floating-point root is only a first guess, since a double cannot hold every 64-bit value;
// the two loops move it to the exact floor.
uint32_t Isqrt(uint64_t v) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<uint32_t>(r);
}

// Gives about 32 times the root of v. Scaling before the root keeps more precision for small
// values: Len(2) is the root of 2048, 45, where 32 times the whole root would give 32.
uint32_t Len(uint32_t v) {
  if (v > 0x1FFFFF) return Isqrt(v) * 32;
  return Isqrt(static_cast<uint64_t>(v) * 1024);
}

// Interpolates between table entries, four steps apart: a = 6 lies halfway between entries 1 and
// 2, 12 and 25, and gives 18. The early return also keeps t + 1 inside the table.
int QuarterSine(int a) {
  if (a >= 512) return 1024;
  const int t = a / 4;
  const int f = a % 4;
  return (f * kSine.v[t + 1] + (4 - f) * kSine.v[t]) / 4;
}

// Shrinks the short side less than true proportion would: a box of 10 x 20 gets S(256) = 724 and
// so a scale of 861, not 512. The long side must not be 0.
int ShortScale(int shortSide, int longSide) {
  return static_cast<int>(Len(static_cast<uint32_t>(QuarterSine(shortSide * 512 / longSide))));
}

void AxisScales(int W, int H, int* sx, int* sy) {
  *sx = W < H ? ShortScale(W, H) : 1024;
  *sy = H < W ? ShortScale(H, W) : 1024;
}

int ExtractFeatures(const uint8_t* work, int w, int h, uint8_t raw[392]) {
  const int stride = w + 2;
  auto ink = [&](int y, int x) { return work[static_cast<size_t>(y) * stride + x] != 0; };

  // The box is half open: right and bottom are one past the last ink pixel, so W and H are at
  // least 1 once any ink is found.
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int y = 1; y <= h; ++y) {
    const uint8_t* row = work + static_cast<size_t>(y) * stride;
    for (int x = 1; x <= w; ++x) {
      if (!row[x]) continue;
      if (top < 0) top = y;
      bottom = y + 1;
      if (left < 0 || x < left) left = x;
      if (x + 1 > right) right = x + 1;
    }
  }
  if (top < 0) {
    std::fill(raw, raw + 392, uint8_t{0});
    return kGlyphkNoInk;
  }

  const int W = right - left;
  const int H = bottom - top;
  int sx = 1024, sy = 1024;
  AxisScales(W, H, &sx, &sy);

  std::vector<int32_t> maps;
  std::vector<int32_t> planes;
  try {
    maps.resize(2 * static_cast<size_t>(W + 1) + 2 * static_cast<size_t>(H + 1));
    planes.assign(8 * kCells * kCells, 0);
  } catch (const std::bad_alloc&) {
    return kGlyphkNoMemory;
  }
  int32_t* fineX = maps.data();
  int32_t* cellX = fineX + (W + 1);
  int32_t* fineY = cellX + (W + 1);
  int32_t* cellY = fineY + (H + 1);
  BuildMap(left, right, sx, fineX, cellX);
  BuildMap(top, bottom, sy, fineY, cellY);

  // The division by 1024 is undone by the factor inside Len, so a step of one whole cell, 1024
  // fine units, adds 1024. The full length goes to the starting cell, even if the step ends in
  // another.
  auto segment = [&](int plane, int y, int x, int y2, int x2) {
    const int64_t dy = fineY[y2 - top] - fineY[y - top];
    const int64_t dx = fineX[x2 - left] - fineX[x - left];
    const uint32_t length = Len(static_cast<uint32_t>((dy * dy + dx * dx) / 1024));
    int32_t& acc = planes[(plane * kCells + cellY[y - top]) * kCells + cellX[x - left]];
    // Adding as unsigned lets a very large sum wrap without undefined behaviour; the blur below
    // skips cells that end up negative.
    acc = static_cast<int32_t>(static_cast<uint32_t>(acc) + length);
  };

  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (!ink(y, x)) continue;
      // The one-pixel border makes all eight neighbours readable even for ink at the image edge.
      const bool R = ink(y, x + 1), DR = ink(y + 1, x + 1), D = ink(y + 1, x), DL = ink(y + 1, x - 1);
      const bool L = ink(y, x - 1), UL = ink(y - 1, x - 1), U = ink(y - 1, x), UR = ink(y - 1, x + 1);
      // Each side that faces background may add one step, diagonal before straight, with planes
      // numbered clockwise from 0 for right. Two pixels side by side add a step right from the
      // left one and a step left from the right one; a lone pixel adds none.
      if (!R) {
        if (DR) segment(1, y, x, y + 1, x + 1);
        else if (D) segment(2, y, x, y + 1, x);
      }
      if (!D) {
        if (DL) segment(3, y, x, y + 1, x - 1);
        else if (L) segment(4, y, x, y, x - 1);
      }
      if (!L) {
        if (UL) segment(5, y, x, y - 1, x - 1);
        else if (U) segment(6, y, x, y - 1, x);
      }
      if (!U) {
        if (UR) segment(7, y, x, y - 1, x + 1);
        else if (R) segment(0, y, x, y, x + 1);
      }
    }
  }

  for (int plane = 0; plane < 8; ++plane) {
    const int32_t* cells = &planes[plane * kCells * kCells];
    for (int br = 0; br < 7; ++br) {
      const int cr = kBlockCentre[br];
      for (int bc = 0; bc < 7; ++bc) {
        const int cc = kBlockCentre[bc];
        int64_t sum = 0;
        // Windows are cut at the grid edge, so centre 1 covers cells 0..4 and centre 19 covers
        // 16..20, with no weight made up for the lost cells.
        for (int row = std::max(0, cr - 3); row <= std::min(kCells - 1, cr + 3); ++row) {
          for (int col = std::max(0, cc - 3); col <= std::min(kCells - 1, cc + 3); ++col) {
            const int32_t v = cells[row * kCells + col];
            if (v > 0) sum += static_cast<int64_t>(v) * kBlur[std::abs(row - cr)][std::abs(col - cc)];
          }
        }
        const int64_t value = sum >> 10;
        // 1250 / 5 is already 250, so the cap joins without a jump and the result fits a byte.
        raw[plane * 49 + br * 7 + bc] = static_cast<uint8_t>(value < 1251 ? value / 5 : 250);
      }
    }
  }
  return kFeatureOk;
}

}  // namespace glyphk
