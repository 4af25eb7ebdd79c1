/*
 * Copies, ORs, clears and counts rectangles of packed 1-bit images. The routines unpack the
 * inclusive row and column pairs, step down the rows by the byte stride and treat partly covered
 * edge bytes through two masks or pixel by pixel. They share no state. The caller owns the
 * buffers, sizes them and keeps the rectangle inside the image, because the pairs are not compared
 * with the image's size.
 */
#include "BitRect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the bits from left to the end of its byte: left 10 gives 0xFF >> 2 = 0x3F.
uint8_t LeftMask(int left) { return static_cast<uint8_t>(0xFF >> (left & 7)); }
// Keeps the bits up to and including right: right 10 gives 0xFF << 5, and the cast drops what was
// shifted out of the byte, leaving 0xE0.
uint8_t RightMask(int right) { return static_cast<uint8_t>(0xFF << (7 - (right & 7))); }

}  // namespace

int Latin_CopyBitRect(const uint8_t* source, int sourceWidth, uint32_t rows, uint32_t columns,
                      uint8_t* destination) {
  const int top = Latin_PairLow(rows), bottom = Latin_PairHigh(rows);
  const int left = Latin_PairLow(columns), right = Latin_PairHigh(columns);
  const int first = left >> 3, last = right >> 3;
  const int bytes = last - first + 1;
  if (bytes <= 0 || bottom < top) return 0;
  const int stride = Latin_BytesPerRow(sourceWidth);
  for (int y = top; y <= bottom; ++y) {
    uint8_t* out = destination + static_cast<size_t>(y - top) * bytes;
    std::memcpy(out, source + static_cast<size_t>(y) * stride + first, static_cast<size_t>(bytes));
    // When left and right share a byte, out[0] and out[bytes - 1] are the same byte and both masks
    // apply: columns 10 to 12 leave 0x3F & 0xF8 = 0x38.
    out[0] &= LeftMask(left);
    out[bytes - 1] &= RightMask(right);
  }
  return bytes;
}

int Latin_OrBitRect(const uint8_t* source, int sourceWidth, uint32_t rows, uint32_t columns,
                    uint8_t* destination, int destinationWidth, uint32_t destinationRows,
                    uint32_t destinationColumns) {
  const int top = Latin_PairLow(rows), left = Latin_PairLow(columns);
  const int dTop = Latin_PairLow(destinationRows), dLeft = Latin_PairLow(destinationColumns);
  // The smaller extent wins: source rows 5 to 14 into destination rows 20 to 24 give min(9, 4) + 1
  // = 5 rows.
  const int h = std::min(Latin_PairHigh(rows) - top, Latin_PairHigh(destinationRows) - dTop) + 1;
  const int w = std::min(Latin_PairHigh(columns) - left, Latin_PairHigh(destinationColumns) - dLeft) + 1;
  if (h <= 0 || w <= 0) return 0;
  const int sStride = Latin_BytesPerRow(sourceWidth), dStride = Latin_BytesPerRow(destinationWidth);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = source + static_cast<size_t>(top + y) * sStride;
    uint8_t* out = destination + static_cast<size_t>(dTop + y) * dStride;
    for (int x = 0; x < w; ++x) {
      const int sx = left + x;
      // Skip whole empty source bytes.
      if ((sx & 7) == 0 && x + 8 <= w && in[sx >> 3] == 0) {
        // Together with the loop's ++x this moves to the next source byte; the x + 8 <= w test
        // keeps the jump inside the span.
        x += 7;
        continue;
      }
      if (Latin_BitAt(in, sx)) Latin_SetBit(out, dLeft + x);
    }
  }
  // Destination bytes touched, which depends on the phase: 4 columns from dLeft 6 cover columns 6
  // to 9 and so 2 bytes.
  return ((dLeft + w - 1) >> 3) - (dLeft >> 3) + 1;
}

int Latin_ColumnCounts(const uint8_t* image, int width, uint32_t columns, uint32_t rows, uint16_t* counts) {
  const int top = Latin_PairLow(rows), bottom = Latin_PairHigh(rows);
  const int left = Latin_PairLow(columns), right = Latin_PairHigh(columns);
  if (image == nullptr || right < left || bottom < top) return 0;
  const int stride = Latin_BytesPerRow(width);
  std::fill(counts, counts + (right - left + 1), uint16_t{0});
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* row = image + static_cast<size_t>(y) * stride;
    for (int x = left; x <= right; ++x)
      if (Latin_BitAt(row, x)) ++counts[x - left];
  }
  return 1;
}

std::vector<uint8_t> Latin_CutAlignedColumns(const uint8_t* image, int width, int rowCount, int* left, int* right) {
  // The requested columns are saved before widening because the copy below masks by them: 10 to 20
  // becomes 8 to 23, 2 bytes a row. The caller's values stay widened even when the result is
  // empty.
  const int wantLeft = *left, wantRight = *right;
  *left = wantLeft & ~7;
  *right = wantRight | 7;
  const int bytes = (*right - *left + 1) / 8;
  if (bytes <= 0 || rowCount <= 0) return {};
  std::vector<uint8_t> out(static_cast<size_t>(bytes) * static_cast<size_t>(rowCount));
  Latin_CopyBitRect(image, width, Latin_PackPair(0, rowCount - 1), Latin_PackPair(wantLeft, wantRight), out.data());
  return out;
}

void Latin_ClearBitRect(uint8_t* image, int width, uint32_t rows, uint32_t columns) {
  const int stride = Latin_BytesPerRow(width);
  for (int y = Latin_PairLow(rows); y <= Latin_PairHigh(rows); ++y)
    Latin_ClearBitSpan(image + static_cast<size_t>(y) * stride, Latin_PairLow(columns), Latin_PairHigh(columns));
}

int Latin_ColumnOccupancy(const uint8_t* image, int width, int height, uint32_t rows, uint32_t columns,
                          uint8_t* flags) {
  const int top = Latin_PairLow(rows), bottom = Latin_PairHigh(rows);
  const int left = Latin_PairLow(columns), right = Latin_PairHigh(columns);
  if (image == nullptr || right < left || bottom < top) return 0;
  // flags starts at the byte boundary, so it needs right - base + 1 entries; those before left
  // stay 0.
  const int base = left & ~7;
  const int stride = Latin_BytesPerRow(width);
  std::fill(flags, flags + (right - base + 1), uint8_t{0});
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* row = image + static_cast<size_t>(y) * stride;
    for (int x = left; x <= right; ++x)
      if (Latin_BitAt(row, x)) flags[x - base] = 1;
  }
  // With height 40 a gap of 9 empty columns is filled and one of 10 stays. A gap touching left or
  // right is filled by the same rule.
  const int shortRun = height / 4;
  for (int x = left; x <= right;) {
    if (flags[x - base] != 0) {
      ++x;
      continue;
    }
    int end = x;
    while (end <= right && flags[end - base] == 0) ++end;
    if (end - x < shortRun) std::fill(flags + (x - base), flags + (end - base), uint8_t{1});
    x = end;
  }
  return 1;
}

void Latin_RectToBits(const uint8_t* image, int bytesPerRow, uint32_t rows, uint32_t columns,
                      uint8_t* destination) {
  const int top = Latin_PairLow(rows), bottom = Latin_PairHigh(rows);
  const int left = Latin_PairLow(columns), right = Latin_PairHigh(columns);
  const int w = right - left + 1;
  if (w <= 0 || bottom < top) return;
  // Unlike Latin_CopyBitRect the bits change phase: column left becomes the top bit of the first
  // output byte.
  const int outStride = Latin_BytesPerRow(w);
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* in = image + static_cast<size_t>(y) * bytesPerRow;
    uint8_t* out = destination + static_cast<size_t>(y - top) * outStride;
    std::memset(out, 0, static_cast<size_t>(outStride));
    for (int x = 0; x < w; ++x)
      if (Latin_BitAt(in, left + x)) Latin_SetBit(out, x);
  }
}

void Latin_ClearBitSpan(uint8_t* row, int first, int last) {
  if (last < first) return;
  const int a = first >> 3, b = last >> 3;
  if (a == b) {
    // Inside one byte the two masks must be intersected. For columns 2 to 4 that clears 0x38,
    // while clearing by each mask in turn would wipe the whole byte.
    row[a] &= static_cast<uint8_t>(~(LeftMask(first) & RightMask(last)));
    return;
  }
  row[a] &= static_cast<uint8_t>(~LeftMask(first));
  if (b > a + 1) std::memset(row + a + 1, 0, static_cast<size_t>(b - a - 1));
  row[b] &= static_cast<uint8_t>(~RightMask(last));
}
