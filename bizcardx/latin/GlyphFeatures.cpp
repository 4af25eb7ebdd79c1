/*
 * Turns a 1-bit glyph into a 64-byte vector that can be compared by distance. The glyph is scaled
 * from its ink box onto a grid, ink counts and contour direction counts are gathered from that
 * grid, and a fixed matrix projects them to bytes. Normalising must come first, since both counts
 * read its result. Both counting steps add to what their buffer already holds, so it has to start
 * at zero, and each writes from index 0, so the caller must place them apart.
 */
#include "GlyphFeatures.h"

#include <array>
#include <cstring>

namespace {

// Stroke direction of each neighbour in ring order (right, lower right, down,
// lower left, left, upper left, up, upper right: pattern bits 0..7): 1
// horizontal, 2 rising, 4 vertical, 8 falling.
constexpr uint8_t kNeighbourDirection[8] = {1, 8, 4, 2, 1, 8, 4, 2};

// True when the set bits lie within three adjacent places of the ring.
constexpr bool WithinThreeAdjacent(int pattern) {
  for (int start = 0; start < 8; ++start) {
    // The window wraps round the ring: start 7 covers bits 7, 0 and 1.
    const int window = (1 << start) | (1 << ((start + 1) % 8)) | (1 << ((start + 2) % 8));
    if ((pattern & ~window) == 0) return true;
  }
  return false;
}

// Neighbours bunched within three adjacent places give mask 0, so such a contour cell adds no
// direction. Pattern 9 has bits 0 and 3, right and lower left, which do not fit one window, and
// gives 1 | 2 = 3.
constexpr std::array<uint8_t, 256> MakeDirectionTable() {
  std::array<uint8_t, 256> t{};
  for (int p = 0; p < 256; ++p) {
    if (WithinThreeAdjacent(p)) continue;
    uint8_t mask = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (p & (1 << bit)) mask |= kNeighbourDirection[bit];
    t[p] = mask;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kDirections = MakeDirectionTable();
static_assert(kDirections[9] == 3 && kDirections[17] == 1 && kDirections[18] == 9 &&
              kDirections[36] == 12 && kDirections[41] == 11);

inline bool Ink(const uint8_t* bits, int stride, int x, int y) {
  return (bits[y * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

}  // namespace

const std::array<uint8_t, 256> kLatinDirectionTable = kDirections;

int Latin_NormaliseGlyph(LatinFeatureGrids& grids, const uint8_t* bits, int width, int height, int* inkHeight,
                         int* inkWidth) {
  std::memset(grids.norm, 0, sizeof grids.norm);
  if (bits == nullptr || width < 1 || height < 1) {
    *inkHeight = 0;
    *inkWidth = 0;
    return 0;
  }
  const int stride = (width + 7) / 8;
  // Whole bytes are tested, so the padding bits right of the glyph's width must be 0 or they count
  // as ink.
  auto rowHasInk = [&](int r) {
    for (int b = 0; b < stride; ++b)
      if (bits[r * stride + b] != 0) return true;
    return false;
  };
  int firstRow = 0;
  for (int r = 0; r < height; ++r)
    if (rowHasInk(r)) {
      firstRow = r;
      break;
    }
  int lastRow = height - 1;
  for (int r = height - 1; r >= height / 2; --r)
    if (rowHasInk(r)) {
      lastRow = r;
      break;
    }
  if (lastRow < firstRow) lastRow = firstRow;
  auto columnHasInk = [&](int x) {
    for (int r = firstRow; r <= lastRow; ++r)
      if (Ink(bits, stride, x, r)) return true;
    return false;
  };
  int firstCol = 0;
  for (int x = 0; x < width; ++x)
    if (columnHasInk(x)) {
      firstCol = x;
      break;
    }
  int lastCol = width - 1;
  for (int x = width - 1; x >= 1; --x)
    if (columnHasInk(x)) {
      lastCol = x;
      break;
    }
  if (lastCol < firstCol) lastCol = firstCol;
  const int W = lastCol - firstCol + 1, H = lastRow - firstRow + 1;
  *inkWidth = W;
  *inkHeight = H;
  // Side of the source square averaged for one grid cell. Ink 60 high gives 75 / 30 = 2; below 45
  // high, or when narrower than a third of the height, single pixels are sampled.
  const int B = W < H / 3 ? 1 : (H + 15) / 30;

  int srcCol[kLatinGrid];
  for (int i = 0; i < kLatinGrid; ++i) srcCol[i] = firstCol + (i * W) / 64;
  // The 62 rows land in grid rows 1 to 62, leaving rows 0 and 63 blank.
  for (int r = 0; r < 62; ++r) {
    const int sy = firstRow + (r * H) / 62;
    uint8_t* row = grids.norm + (r + 1) * kLatinGrid;
    for (int i = 0; i < kLatinGrid; ++i) {
      const int sx = srcCol[i];
      if (B < 2) {
        row[i] = Ink(bits, stride, sx, sy) ? 1 : 0;
        continue;
      }
      const int y0 = sy - sy % B, x0 = sx - sx % B;
      int count = 0;
      for (int y = y0; y < y0 + B && y < height; ++y)
        for (int x = x0; x < x0 + B && x < width; ++x) count += Ink(bits, stride, x, y) ? 1 : 0;
      // More than half the square must be ink: 3 of 4 pixels for B = 2. A square cut off by the
      // glyph's edge is held to the same count.
      row[i] = count > B * B / 2 ? 1 : 0;
    }
    // Edge ink moves one column inwards so that the border stays blank without losing the stroke;
    // the contour step skips border cells.
    if (row[0] != 0) row[1] = 1;
    if (row[63] != 0) row[62] = 1;
    row[0] = row[63] = 0;
  }
  return 0;
}

void Latin_DensityFeatures(const LatinFeatureGrids& grids, uint8_t* raw) {
  for (int by = 0; by < 8; ++by)
    for (int bx = 0; bx < 8; ++bx) {
      int n = 0;
      for (int y = by * 8; y < by * 8 + 8; ++y)
        for (int x = bx * 8; x < bx * 8 + 8; ++x) n += grids.norm[y * kLatinGrid + x];
      raw[by * 8 + bx] = static_cast<uint8_t>(raw[by * 8 + bx] + n);
    }
}

void Latin_DirectionFeatures(LatinFeatureGrids& grids, uint8_t* raw) {
  std::memset(grids.contour, 0, sizeof grids.contour);
  const uint8_t* g = grids.norm;
  for (int y = 1; y < kLatinGrid - 1; ++y)
    for (int x = 1; x < kLatinGrid - 1; ++x) {
      const int i = y * kLatinGrid + x;
      if (g[i] == 0) continue;
      const int four = g[i - 1] + g[i + 1] + g[i - kLatinGrid] + g[i + kLatinGrid];
      const int eight = four + g[i - kLatinGrid - 1] + g[i - kLatinGrid + 1] + g[i + kLatinGrid - 1] +
                        g[i + kLatinGrid + 1];
      // An ink cell is contour when a side neighbour is blank; a cell with no ink among its eight
      // neighbours is dropped as a speck.
      grids.contour[i] = four < 4 && eight > 0 ? 1 : 0;
    }
  const uint8_t* c = grids.contour;
  for (int y = 1; y < kLatinGrid - 1; ++y)
    for (int x = 1; x < kLatinGrid - 1; ++x) {
      const int i = y * kLatinGrid + x;
      if (c[i] == 0) continue;
      const int up = i - kLatinGrid, down = i + kLatinGrid;
      const int pattern = c[up + 1] << 7 | c[up] << 6 | c[up - 1] << 5 | c[i - 1] << 4 | c[down - 1] << 3 |
                          c[down] << 2 | c[down + 1] << 1 | c[i + 1];
      const uint8_t mask = kLatinDirectionTable[pattern];
      if (mask == 0) continue;
      const int cx = x / 8, cy = y / 8;
      // Windows are 16 cells wide at steps of 8, so an inner cell falls into two each way: x = 20
      // gives cx = 2 and windows 1 and 2. Cells in the outer 8 columns or rows have just one
      // there.
      for (int wi = cx - 1; wi <= cx; ++wi)
        for (int wj = cy - 1; wj <= cy; ++wj) {
          if (wi < 0 || wj < 0 || wi > 6 || wj > 6) continue;
          for (int d = 0; d < 4; ++d)
            if (mask & (1 << d)) {
              // Direction first, then window column, then window row: d = 2, wi = 1, wj = 3 gives
              // 98 + 7 + 3 = 108.
              uint8_t& v = raw[49 * d + 7 * wi + wj];
              v = static_cast<uint8_t>(v + 4);
            }
        }
    }
}

void Latin_ProjectFeatures(uint8_t* out, const uint8_t* raw) {
  for (int i = 0; i < kLatinFeatures; ++i) {
    // 260 products of a 16-bit weight and a byte can exceed 32 bits, hence the 64-bit sum.
    int64_t sum = 0;
    const int16_t* w = kLatinProjection[i];
    for (int t = 0; t < kLatinRawFeatures; ++t) sum += static_cast<int64_t>(w[t]) * raw[t];
    // A sum of 0 maps to 127, the middle of the byte range, and each 131072 moves the result by
    // one before clamping.
    const int64_t v = (sum >> 17) + 127;
    out[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  }
}

int32_t Latin_FeatureDistance(const uint8_t* a, const uint8_t* b) {
  // At most 64 * 255 * 255 = 4161600, so the sum cannot overflow.
  int32_t sum = 0;
  for (int i = 0; i < kLatinFeatures; ++i) {
    const int32_t d = static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
    sum += d * d;
  }
  return sum;
}
