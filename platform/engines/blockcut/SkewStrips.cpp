// Strip ink counts for the skew sweep (see SkewStrips.h).
#include "SkewStrips.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace blockcut {
namespace {

// Packed rows are turned into ink counts by adding eight byte lanes at once in 64-bit words.
// CountPage reads the bits once: fine rows and coarse columns come straight from the words, coarse
// rows from the finished fine rows. CountColumns reads the bits again for single pixel columns.
// For each grid, Shape sizes and zeroes the cells before counting, and FindInk runs last because
// it needs the final counts.
static_assert(std::endian::native == std::endian::little, "byte lanes follow memory order");

constexpr int kRowStripBytes = 2;
constexpr int kCoarseRowStripBytes = 4;
constexpr int kCoarseRowBin = 4;
constexpr int kCoarseColumnStrip = 64;
constexpr int kColumnStrip = 16;
// Rows summed in 8-bit lanes before they are flushed (16 * 8 < 256).
constexpr int kLaneRows = 16;
static_assert(kCoarseColumnStrip % kLaneRows == 0, "a flush stays inside one strip");

// Cell must be able to hold cellMax: the 8-bit grids reach 16 or 128, while coarse columns reach
// 64 * 8 = 512 and need 16 bits. The centres are only sized here; the caller fills them in.
template <class Cell>
void Shape(Strips<Cell>& s, int strips, int bins, double binSize, int cellMax) {
  s.strips = strips;
  s.bins = bins;
  s.binSize = binSize;
  s.cellMax = cellMax;
  s.counts.assign(static_cast<size_t>(strips) * bins, 0);
  s.centre.resize(strips);
}

// Inked range of every strip.
template <class Cell>
void FindInk(Strips<Cell>& s) {
  s.first.assign(s.strips, 0);
  // A blank strip keeps 0 and -1, an empty range that the sweep skips.
  s.last.assign(s.strips, -1);
  for (int k = 0; k < s.strips; ++k) {
    const Cell* c = s.counts.data() + static_cast<size_t>(k) * s.bins;
    const Cell* end = c + s.bins;
    const Cell* lo = std::find_if(c, end, [](Cell v) { return v != 0; });
    if (lo == end) continue;
    // The walk back needs no bound, as it stops at lo at the latest.
    const Cell* hi = end - 1;
    while (*hi == 0) --hi;
    s.first[k] = static_cast<int>(lo - c);
    s.last[k] = static_cast<int>(hi - c);
  }
}

// Ink of each of the eight bytes of v, one per byte lane.
inline uint64_t ByteInk(uint64_t v) {
  // Bits are summed in pairs, then fours, then bytes, with masks keeping neighbours apart. A byte
  // 0xFF goes through 0xAA and 0x44 to 8.
  v -= (v >> 1) & 0x5555555555555555ull;
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  return (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
}

// Byte lane i holds bit 7 - i of the index: pixel i of the byte.
constexpr std::array<uint64_t, 256> kPixelLanes = [] {
  std::array<uint64_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i)
      if ((v >> (7 - i)) & 1) t[v] |= uint64_t{1} << (8 * i);
  return t;
}();

}  // namespace

PageStrips CountPage(const uint8_t* bits, int width, int height) {
  const int stride = (width + 7) / 8;
  const int words = (stride + 7) / 8;
  PageStrips page;
  Strips<uint8_t>& rows = page.rows;
  Shape(rows, (stride + kRowStripBytes - 1) / kRowStripBytes, height, 1, kRowStripBytes * 8);
  for (int k = 0; k < rows.strips; ++k)
    rows.centre[k] = (k * kRowStripBytes + kRowStripBytes / 2.0) * 8.0 - width / 2.0;
  Strips<uint16_t>& columns = page.coarseColumns;
  Shape(columns, (height + kCoarseColumnStrip - 1) / kCoarseColumnStrip, stride, 8,
        kCoarseColumnStrip * 8);
  for (int k = 0; k < columns.strips; ++k)
    columns.centre[k] = k * kCoarseColumnStrip + kCoarseColumnStrip / 2.0 - height / 2.0;

  // The last word of a row holds the row's tail bytes, its last byte cut at
  // the page's width.
  const int tailBytes = stride - (words - 1) * 8;
  // For a width of 20 the tail is 3 bytes and the mask is 0x0F in the third, so the four padding
  // bits do not count as ink.
  const uint64_t cut = width % 8 ? uint64_t{0xFFu >> (width % 8)} << (8 * (tailBytes - 1)) : 0;
  std::vector<uint64_t> lanes(words, 0);  // column-bin ink of the rows since the last flush
  uint8_t* cells = rows.counts.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * stride;
    for (int w = 0; w < words; ++w) {
      uint64_t v = 0;
      if (w + 1 < words) {
        std::memcpy(&v, row + w * 8, 8);
      } else {
        // Only the tail bytes are copied, so the read does not run past the row; the upper lanes
        // stay zero.
        std::memcpy(&v, row + w * 8, tailBytes);
        v &= ~cut;
      }
      if (v == 0) continue;
      v = ByteInk(v);
      lanes[w] += v;
      // Byte pairs are the row strips: lanes 0, 2, 4 and 6 after the fold.
      const uint64_t pairs = v + (v >> 8);
      const int k0 = w * (8 / kRowStripBytes);
      // A row of 3 bytes has two row strips, though its word could fill four. After the fold a
      // strip's lane holds at most 16, so nothing carries into the next.
      const int n = std::min(8 / kRowStripBytes, rows.strips - k0);
      for (int j = 0; j < n; ++j)
        cells[static_cast<size_t>(k0 + j) * height + y] = static_cast<uint8_t>(pairs >> (16 * j));
    }
    // The last row flushes too, whatever the height, or the ink of up to 15 rows would be lost.
    if ((y + 1) % kLaneRows == 0 || y + 1 == height) {
      uint16_t* strip =
          columns.counts.data() + static_cast<size_t>(y / kCoarseColumnStrip) * stride;
      for (int w = 0; w < words; ++w) {
        if (lanes[w] == 0) continue;
        const int n = std::min(8, stride - w * 8);
        for (int i = 0; i < n; ++i) strip[w * 8 + i] += static_cast<uint8_t>(lanes[w] >> (8 * i));
        lanes[w] = 0;
      }
    }
  }

  // Coarse rows: pairs of row strips, four rows to a bin.
  Strips<uint8_t>& coarse = page.coarseRows;
  constexpr int kJoin = kCoarseRowStripBytes / kRowStripBytes;
  Shape(coarse, (stride + kCoarseRowStripBytes - 1) / kCoarseRowStripBytes,
        (height + kCoarseRowBin - 1) / kCoarseRowBin, kCoarseRowBin,
        kCoarseRowStripBytes * 8 * kCoarseRowBin);
  static_assert(kCoarseRowBin == 4, "full bins are summed four rows at a time");
  const int fullBins = height / kCoarseRowBin;
  for (int k = 0; k < coarse.strips; ++k) {
    coarse.centre[k] = (k * kCoarseRowStripBytes + kCoarseRowStripBytes / 2.0) * 8.0 - width / 2.0;
    uint8_t* out = coarse.counts.data() + static_cast<size_t>(k) * coarse.bins;
    // The last coarse strip may have a single row strip: 5 bytes give three row strips and two
    // coarse ones.
    for (int src = k * kJoin; src < std::min((k + 1) * kJoin, rows.strips); ++src) {
      const uint8_t* in = cells + static_cast<size_t>(src) * height;
      for (int j = 0; j < fullBins; ++j) {
        const uint8_t* r = in + j * kCoarseRowBin;
        out[j] += static_cast<uint8_t>(r[0] + r[1] + r[2] + r[3]);
      }
      // Rows left over go into one partial bin: height 10 puts rows 8 and 9 into bin 2. When the
      // height divides evenly that bin does not exist, and the loop does not run.
      for (int y = fullBins * kCoarseRowBin; y < height; ++y) out[fullBins] += in[y];
    }
  }

  // The coarse columns hold each page pixel once with the padding already cut, so their sum is the
  // page's ink.
  for (uint16_t v : columns.counts) page.ink += v;
  FindInk(rows);
  FindInk(coarse);
  FindInk(columns);
  return page;
}

Strips<uint8_t> CountColumns(const uint8_t* bits, int width, int height) {
  const int stride = (width + 7) / 8;
  Strips<uint8_t> s;
  Shape(s, (height + kColumnStrip - 1) / kColumnStrip, width, 1, kColumnStrip);
  std::vector<uint64_t> lanes(stride);  // ink of each pixel column of the strip
  for (int k = 0; k < s.strips; ++k) {
    s.centre[k] = k * kColumnStrip + kColumnStrip / 2.0 - height / 2.0;
    std::fill(lanes.begin(), lanes.end(), 0);
    for (int y = k * kColumnStrip; y < std::min((k + 1) * kColumnStrip, height); ++y) {
      const uint8_t* row = bits + static_cast<size_t>(y) * stride;
      // A row adds at most 1 to a lane and a strip has at most 16 rows, so lanes cannot carry into
      // one another.
      for (int b = 0; b < stride; ++b) lanes[b] += kPixelLanes[row[b]];
    }
    uint8_t* out = s.counts.data() + static_cast<size_t>(k) * width;
    // Lanes are copied out as eight cells in pixel order. The last byte gives only the columns
    // within the width, 4 of them for a width of 20, which also drops padding bits.
    for (int b = 0; b < stride; ++b)
      if (lanes[b] != 0) std::memcpy(out + b * 8, &lanes[b], std::min(8, width - b * 8));
  }
  FindInk(s);
  return s;
}

}  // namespace blockcut
