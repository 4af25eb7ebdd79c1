/*
 * Decides whether a box in a packed one-bit image holds a solid horizontal bar that stands by
 * itself. The box's bottom is first raised clear of ink below the bar, then the rows and a column
 * profile are tested for a bar that is unbroken enough and wide for its height. Last, ink running
 * out through the box's sides is traced and weighed against the bar's width. Each test can only
 * refuse, and the raised bottom is written back once the shape tests have passed, even if the
 * traces then refuse.
 */
#include "MarkBox.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "BitRect.h"

namespace {

struct Box {
  const uint8_t* image;
  int width, height, stride;
  // Pixels outside the image count as blank, so a trace may look one row above or below it.
  bool Ink(int y, int x) const {
    return y >= 0 && y < height && x >= 0 && x < width &&
           Latin_BitAt(image + static_cast<size_t>(y) * stride, x);
  }
  const uint8_t* Row(int y) const { return image + static_cast<size_t>(y) * stride; }
};

// Runs one continuation trace from the ink at (row, start) outwards by step;
// returns the number of columns it found ink in and the span's bottom after
// its first column.
int Trace(const Box& img, int row, int start, int end, int step, int* bottomAfterFirst) {
  int spanTop = row, spanBottom = row, length = 0;
  *bottomAfterFirst = row;
  for (int c = start; step < 0 ? c >= end : c <= end; c += step) {
    // The topmost ink within the span carries the trace on. The span grows by at most one row each
    // way per column and never shrinks, so a sloping stroke can be followed.
    int found = -1;
    for (int y = spanTop; y <= spanBottom && found < 0; ++y)
      if (img.Ink(y, c)) found = y;
    if (found < 0) break;
    if (img.Ink(found - 1, c)) spanTop = std::min(spanTop, found - 1);
    if (img.Ink(found + 1, c)) spanBottom = std::max(spanBottom, found + 1);
    if (length++ == 0) *bottomAfterFirst = spanBottom;
  }
  return length;
}

// Length of the last continuation trace on one side over rows top..bottom.
int LastTrace(const Box& img, int top, int bottom, int edge, int step) {
  const int next = edge + step;
  if (next < 0 || next >= img.width) return 0;
  int last = 0;
  for (int y = top; y <= bottom;) {
    // A trace starts only where ink crosses the box's edge, on the edge column and the one outside
    // it.
    if (!(img.Ink(y, edge) && img.Ink(y, next))) {
      ++y;
      continue;
    }
    int bottomAfterFirst = y;
    if (step < 0) {
      // Leftwards the trace stops at column 1; a trace starting at column 0
      // has the start pixel alone.
      last = next >= 1 ? Trace(img, y, next, 1, -1, &bottomAfterFirst) : 1;
    } else {
      last = Trace(img, y, next, img.width - 1, 1, &bottomAfterFirst);
    }
    // Skips the rows the trace's first column covered and one more, so that one stroke is not
    // traced again from its next row.
    y = bottomAfterFirst + 2;
  }
  return last;
}

}  // namespace

int Latin_AcceptMarkBox(const uint8_t* image, int width, int height, uint32_t* rows, uint32_t columns) {
  const int top = Latin_PairLow(*rows);
  int bottom = Latin_PairHigh(*rows);
  const int left = Latin_PairLow(columns), right = Latin_PairHigh(columns);
  if (image == nullptr || left < 0 || right >= width || top < 0 || bottom >= height || bottom < top) return 0;
  const int lb = left >> 3, rb = right >> 3;
  // A box within a single byte column is refused; the masks below rely on two different end bytes.
  if (lb == rb) return 0;
  const Box img{image, width, height, Latin_BytesPerRow(width)};
  // The masks cut the end bytes to the box: left 10 gives 0x3F, right 21 gives 0xFC.
  const auto leftMask = static_cast<uint8_t>(0xFF >> (left & 7));
  const auto rightMask = static_cast<uint8_t>(0xFF << (7 - (right & 7)));
  auto innerInk = [&](int y) {
    const uint8_t* r = img.Row(y);
    for (int b = lb + 1; b < rb; ++b)
      if (r[b] != 0) return true;
    return false;
  };

  // Ink in the whole bytes of the bottom row moves the bottom up to the nearest row without any;
  // if there is none, the bottom stays.
  if (innerInk(bottom)) {
    for (int y = bottom - 1; y >= top; --y)
      if (!innerInk(y)) {
        bottom = y;
        break;
      }
  } else if ((img.Row(bottom)[lb] & leftMask) != 0 || (img.Row(bottom)[rb] & rightMask) != 0) {
    return 0;
  }

  const int bytes = rb - lb + 1;
  std::vector<uint8_t> profile(static_cast<size_t>(bytes), 0);
  int firstHeavy = -1, lastHeavy = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* r = img.Row(y);
    bool heavy = false;
    for (int b = lb; b <= rb; ++b) {
      uint8_t v = r[b];
      if (b == lb) v &= leftMask;
      if (b == rb) v &= rightMask;
      profile[b - lb] |= v;
      // Three ink pixels in one byte make a row heavy, so thin strokes crossing it do not count as
      // bar.
      if (b > lb && b < rb && std::popcount(v) >= 3) heavy = true;
    }
    if (!heavy)
      heavy = std::popcount(static_cast<uint8_t>(r[lb] & leftMask)) >= 3 ||
              std::popcount(static_cast<uint8_t>(r[rb] & rightMask)) >= 3;
    if (heavy) {
      if (firstHeavy < 0) firstHeavy = y;
      lastHeavy = y;
    }
  }
  // The bar has to end above the bottom row.
  if (firstHeavy < 0 || lastHeavy == bottom) return 0;

  int firstCol = -1, lastCol = -1;
  // These columns count from the first pixel of byte lb, not from left.
  for (int c = 0; c < bytes * 8; ++c)
    if (profile[c >> 3] & (0x80 >> (c & 7))) {
      if (firstCol < 0) firstCol = c;
      lastCol = c;
    }
  if (firstCol < 0) return 0;
  for (int b = (firstCol >> 3) + 1; b <= (lastCol >> 3) - 2; ++b)
    if (profile[b] != 0xFF) return 0;
  // The first byte must be inked from firstCol to its end. The last may lack one column: lastCol
  // 20 asks for 4 of columns 16 to 20.
  if (std::popcount(profile[firstCol >> 3]) < 8 - (firstCol & 7)) return 0;
  if (std::popcount(profile[lastCol >> 3]) < (lastCol & 7)) return 0;

  const int barWidth = lastCol - firstCol + 1;
  // A bar 4 rows high needs at least 7 columns.
  if (2 * barWidth <= 3 * (lastHeavy - firstHeavy + 1)) return 0;

  const int leftTrace = LastTrace(img, top, bottom, left, -1);
  const int rightTrace = LastTrace(img, top, bottom, right, 1);
  *rows = Latin_PackPair(top, bottom);
  return leftTrace + rightTrace > barWidth ? 0 : 1;
}
