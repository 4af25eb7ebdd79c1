/*
 * Measures ink in 1-bit images a byte at a time, reading rows through a Span that masks off pixels
 * outside the wanted columns. The two row measures clip their columns to the window's image and
 * give 0 for rows outside it. Latin_InkBox does no clipping, so its rectangle must lie inside the
 * image.
 */
#include "BandMeasures.h"

#include <algorithm>
#include <bit>

#include "BitRect.h"

namespace {

// The bytes of a column span with the bits outside it masked off.
struct Span {
  int first = 0;  // byte index
  int last = -1;
  uint8_t firstMask = 0;
  uint8_t lastMask = 0;

  Span(int left, int right) {
    // An empty span keeps first at 0 and last at -1, so loops from first to last do not run.
    if (right < left) return;
    first = left >> 3;
    last = right >> 3;
    firstMask = static_cast<uint8_t>(0xFF >> (left & 7));
    lastMask = static_cast<uint8_t>(0xFF << (7 - (right & 7)));
    // Both ends fall in one byte: columns 10..13 give 0x3F and 0xFC, which combine to 0x3C.
    if (first == last) firstMask = lastMask = static_cast<uint8_t>(firstMask & lastMask);
  }
  uint8_t Byte(const uint8_t* row, int i) const {
    uint8_t v = row[i];
    if (i == first) v &= firstMask;
    if (i == last) v &= lastMask;
    return v;
  }
};

int Count(uint8_t v) { return std::popcount(static_cast<unsigned>(v)); }

// The window's columns of the box, clipped to the image.
Span Columns(const LatinBandWindow* w, LatinPoint a, LatinPoint b) {
  return Span(std::max<int>(a.x, 0), std::min<int>(b.x, w->width - 1));
}

const uint8_t* Row(const LatinBandWindow* w, int y) {
  if (y < 0 || y >= w->height) return nullptr;
  return w->image + static_cast<size_t>(y) * Latin_BytesPerRow(w->width);
}

}  // namespace

void Latin_ThickInkProfile(const LatinBandWindow* window, LatinPoint topLeft, LatinPoint bottomRight, int16_t* out) {
  const Span s = Columns(window, topLeft, bottomRight);
  for (int y = topLeft.y; y <= bottomRight.y; ++y) {
    const uint8_t* row = Row(window, y);
    const bool edge = y == topLeft.y || y == bottomRight.y;
    // An edge row stands in for its own neighbours, so the AND below leaves its count plain. An
    // inner row with a neighbour outside the image gets 0.
    const uint8_t* above = edge ? row : Row(window, y - 1);
    const uint8_t* below = edge ? row : Row(window, y + 1);
    int n = 0;
    if (row != nullptr && above != nullptr && below != nullptr)
      for (int i = s.first; i <= s.last; ++i) n += Count(s.Byte(row, i) & above[i] & below[i]);
    out[y - topLeft.y] = static_cast<int16_t>(n);
  }
}

int Latin_RowInkDensity(const LatinBandWindow* window, LatinPoint topLeft, LatinPoint bottomRight, int16_t* out) {
  const Span s = Columns(window, topLeft, bottomRight);
  for (int y = topLeft.y; y <= bottomRight.y; ++y) {
    const uint8_t* row = Row(window, y);
    int pixels = 0, bytes = 0;
    if (row != nullptr)
      for (int i = s.first; i <= s.last; ++i) {
        const uint8_t v = s.Byte(row, i);
        pixels += Count(v);
        bytes += v != 0;
      }
    // Whole-number average per inked byte: 14 pixels spread over 3 such bytes give 4.
    out[y - topLeft.y] = static_cast<int16_t>(bytes == 0 ? 0 : pixels / bytes);
  }
  return 1;
}

void Latin_InkBox(const uint8_t* image, int width, uint32_t rows, uint32_t columns, int16_t* out) {
  const int top = Latin_PairLow(rows), bottom = Latin_PairHigh(rows);
  const int left = Latin_PairLow(columns), right = Latin_PairHigh(columns);
  out[0] = static_cast<int16_t>(top);
  out[1] = static_cast<int16_t>(bottom);
  out[2] = static_cast<int16_t>(left);
  out[3] = static_cast<int16_t>(right);
  // Counts the bytes touched, not the columns: 6..17 touches bytes 0..2 and gives 3.
  const int bytes = (right + 8) / 8 - left / 8;
  if (bytes < 3 || bottom < top) return;
  const Span s(left, right);
  const int stride = Latin_BytesPerRow(width);
  auto rowHasInk = [&](int y) {
    const uint8_t* row = image + static_cast<size_t>(y) * stride;
    for (int i = s.first; i <= s.last; ++i)
      if (s.Byte(row, i) != 0) return true;
    return false;
  };
  // The columns' mask: every row ORed.
  int firstByte = -1, lastByte = -1;
  uint8_t firstBits = 0, lastBits = 0;
  for (int i = s.first; i <= s.last; ++i) {
    uint8_t v = 0;
    // A byte with all eight bits set cannot change any more, so the remaining rows are skipped.
    for (int y = top; y <= bottom && v != 0xFF; ++y) v |= s.Byte(image + static_cast<size_t>(y) * stride, i);
    if (v == 0) continue;
    if (firstByte < 0) {
      firstByte = i;
      firstBits = v;
    }
    lastByte = i;
    lastBits = v;
  }
  if (firstByte < 0) {  // no ink: the rectangle's top-left pixel
    out[1] = out[0];
    out[3] = out[2];
    return;
  }
  // Both searches end inside the rectangle, because firstByte >= 0 proves that some row holds ink.
  int newTop = top, newBottom = bottom;
  while (!rowHasInk(newTop)) ++newTop;
  while (!rowHasInk(newBottom)) --newBottom;
  out[0] = static_cast<int16_t>(newTop);
  out[1] = static_cast<int16_t>(newBottom);
  // Bit 7 is the leftmost pixel: byte 2 with bits 0x10 gives column 16 + 3 = 19, and the right
  // edge comes to 16 + 7 - 4 = 19 as well.
  out[2] = static_cast<int16_t>(8 * firstByte + std::countl_zero(firstBits));
  out[3] = static_cast<int16_t>(8 * lastByte + 7 - std::countr_zero(lastBits));
}
