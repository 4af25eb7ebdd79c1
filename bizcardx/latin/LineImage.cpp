/*
 * Cuts one text line out of the page image by ORing chosen rectangles into a cleared packed image,
 * so ink outside those rectangles stays behind. For each word it copies the word box, then strokes
 * that run on above and below it, then accepted pieces under blank column runs. All steps share a
 * LineFrame, whose coordinates are page coordinates and are shifted only when the out image is
 * written. The gap profiles are computed separately from the boxes of two neighbouring lines.
 */
#include "LineImage.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "BitRect.h"
#include "MarkBox.h"

void Latin_LineGapProfiles(const LatinWordSlot* upperLine, int16_t* lowerProfile, int16_t* upperProfile,
                           const LatinWordSlot* lowerLine, int bottomLimit, int width) {
  // Both arrays are rewritten in full first, so a null line leaves its profile at the default. A
  // character ending at row 39 then raises its columns to 40, and a lower word starting at row 60
  // brings its columns down to 59.
  std::fill(lowerProfile, lowerProfile + width, int16_t{0});
  std::fill(upperProfile, upperProfile + width, static_cast<int16_t>(bottomLimit - 1));
  for (const LatinWordCand* w = upperLine ? upperLine->words.get() : nullptr; w != nullptr; w = w->next.get())
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
      for (int x = std::max<int>(c->left, 0); x <= std::min<int>(c->right, width - 1); ++x)
        lowerProfile[x] = std::max<int16_t>(lowerProfile[x], static_cast<int16_t>(c->bottom + 1));
  for (const LatinWordCand* w = lowerLine ? lowerLine->words.get() : nullptr; w != nullptr; w = w->next.get())
    for (int x = std::max<int>(w->left, 0); x <= std::min<int>(w->right, width - 1); ++x)
      upperProfile[x] = std::min<int16_t>(upperProfile[x], static_cast<int16_t>(w->top - 1));
}

namespace {

// The limits and the out box are inclusive. q, a quarter of the line height, bounds both the
// margin around the line and how far a stroke is followed.
struct LineFrame {
  const uint8_t* image;
  int width, height, stride;
  int topLimit, bottomLimit;
  int lineLeft, lineRight;
  int q;
  uint8_t* out;
  int outTop, outBottom, outLeft, outRight;
  // Positions off the page read as blank, so the tracing can probe one column beyond a span
  // without its own checks.
  bool Ink(int y, int x) const {
    return y >= 0 && y < height && x >= 0 && x < width && Latin_BitAt(image + static_cast<size_t>(y) * stride, x);
  }
  // ORs the image rectangle into the out image at the same place, clipped.
  void Or(int top, int bottom, int left, int right) const {
    top = std::max(top, outTop);
    bottom = std::min(bottom, outBottom);
    left = std::max({left, outLeft, 0});
    // outRight is rounded up and may lie past the page, so the page width limits the rectangle as
    // well.
    right = std::min({right, outRight, width - 1});
    if (top > bottom || left > right) return;
    Latin_OrBitRect(image, width, Latin_PackPair(top, bottom), Latin_PackPair(left, right), out,
                    outRight - outLeft + 1, Latin_PackPair(top - outTop, bottom - outTop),
                    Latin_PackPair(left - outLeft, right - outLeft));
  }
};

// Traces the strokes that leave the word's top row upwards (step -1) or its
// bottom row downwards (step 1) and adds them to the out image.
void TraceStrokes(const LineFrame& f, const LatinWordCand& word, int step) {
  const int edge = step < 0 ? word.top : word.bottom;
  const int limit = step < 0 ? std::max(f.topLimit, edge - f.q) : std::min(f.bottomLimit, edge + f.q);
  const int outHeight = f.outBottom - f.outTop + 1;
  // For an out image of 60 rows a traced row may extend 20 columns to each side of the ink found,
  // and the copied rectangle is 15 columns wider at each side than the stroke.
  const int reach = outHeight / 3, widen = outHeight / 4;
  for (int x = word.left; x <= word.right; ++x) {
    const int next = edge + step;
    if (!f.Ink(edge, x) || (step < 0 ? next < limit : next > limit)) continue;
    // The stroke must continue straight or diagonally into the next row, otherwise it ends at the
    // box and needs no tracing.
    if (!f.Ink(next, x - 1) && !f.Ink(next, x) && !f.Ink(next, x + 1)) continue;
    int spanLeft = x, spanRight = x, lastRow = edge;
    for (int y = next; step < 0 ? y >= limit : y <= limit; y += step) {
      int found = -1;
      // The search covers the span so far plus one column at each side, which follows slanted
      // strokes. The first ink found is then widened to its run, up to reach, so a long horizontal
      // bar isn't taken whole.
      for (int c = spanLeft - 1; c <= spanRight + 1 && found < 0; ++c)
        if (f.Ink(y, c)) found = c;
      if (found < 0) break;
      int a = found, b = found;
      while (a > 0 && found - a < reach && f.Ink(y, a - 1)) --a;
      while (b < f.width - 1 && b - found < reach && f.Ink(y, b + 1)) ++b;
      // The span only grows, so the final rectangle encloses each traced row. A row without ink
      // ends the trace.
      spanLeft = std::min(spanLeft, a);
      spanRight = std::max(spanRight, b);
      lastRow = y;
    }
    if (lastRow != edge) {
      const int left = std::max(spanLeft - widen, f.lineLeft), right = std::min(spanRight + widen, f.lineRight);
      // The edge row is left out because the word box has already been copied.
      f.Or(std::min(next, lastRow), std::max(next, lastRow), left, right);
    }
    // Columns inside the span are skipped, so the same stroke isn't traced again from its next
    // column.
    x = std::max(x, spanRight);
  }
}

}  // namespace

int Latin_ExtractLineImage(const uint8_t* image, int width, int height, const LatinWordCand* firstWord,
                           std::vector<uint8_t>* outImage, uint32_t* outRows, uint32_t* outColumns,
                           const int16_t* /*lowerProfile*/, const int16_t* /*upperProfile*/, uint32_t lineRows,
                           uint32_t lineColumns, uint32_t rowLimits) {
  // A refused call leaves *outImage empty and doesn't touch *outRows and *outColumns.
  outImage->clear();
  const int lineTop = Latin_PairLow(lineRows), lineBottom = Latin_PairHigh(lineRows);
  const int lineLeft = Latin_PairLow(lineColumns), lineRight = Latin_PairHigh(lineColumns);
  const int topLimit = std::max(Latin_PairLow(rowLimits), 0);
  const int bottomLimit = std::min(Latin_PairHigh(rowLimits), height - 1);
  // A line that sticks out of the page columns or the row limits is refused, not clipped, so the
  // caller must clip it first.
  if (image == nullptr || lineBottom < lineTop || lineRight < lineLeft || lineLeft < 0 || lineRight >= width ||
      lineTop < topLimit || lineBottom > bottomLimit)
    return 0;

  LineFrame f{image, width, height, Latin_BytesPerRow(width), topLimit, bottomLimit, lineLeft, lineRight,
              (lineBottom - lineTop + 1) / 4, nullptr, 0, 0, 0, 0};
  // For line rows 100 to 139 q is 10; with a top limit of 95 the out image starts at row 95, not
  // 90.
  f.outTop = lineTop - std::min(lineTop - topLimit, f.q);
  f.outBottom = lineBottom + std::min(bottomLimit - lineBottom, f.q);
  // The columns widen to whole bytes: 13 to 50 becomes 8 to 55, 48 columns or 6 bytes per row.
  f.outLeft = lineLeft & ~7;
  f.outRight = lineRight | 7;
  const int outWidth = f.outRight - f.outLeft + 1, outHeight = f.outBottom - f.outTop + 1;
  const int upperMargin = lineTop - f.outTop;
  std::vector<uint8_t> image8(static_cast<size_t>(outWidth / 8) * static_cast<size_t>(outHeight), 0);
  uint8_t* out = image8.data();
  f.out = out;

  std::vector<uint8_t> flags;
  for (const LatinWordCand* w = firstWord; w != nullptr; w = w->next.get()) {
    const int top = std::max<int>(w->top, f.outTop), bottom = std::min<int>(w->bottom, f.outBottom);
    const int left = std::max<int>(w->left, 0), right = std::min<int>(w->right, width - 1);
    if (top > bottom || left > right) continue;
    // The clipped box goes into a separate record, so the caller's word keeps its own.
    LatinWordCand word = Latin_WordFields(*w);
    word.top = static_cast<int16_t>(top);
    word.bottom = static_cast<int16_t>(bottom);
    word.left = static_cast<int16_t>(left);
    word.right = static_cast<int16_t>(right);
    f.Or(top, bottom, left, right);

    // Occupancy over the out image, in out image columns.
    const int oLeft = std::max(left, f.outLeft) - f.outLeft, oRight = std::min(right, f.outRight) - f.outLeft;
    // The flags start at the byte boundary at or before oLeft: columns 13 to 30 need 23 entries
    // from base 8, and column x is read at x - base.
    flags.assign(static_cast<size_t>(oRight - (oLeft & ~7) + 1), 0);
    Latin_ColumnOccupancy(out, outWidth, outHeight, Latin_PackPair(top - f.outTop, bottom - f.outTop),
                          Latin_PackPair(oLeft, oRight), flags.data());

    TraceStrokes(f, word, -1);
    TraceStrokes(f, word, 1);

    const int base = oLeft & ~7;
    // The search below the word goes down about a third of its height: rows 100 to 129 give 129 +
    // 31 / 3 = 139, unless the upper margin or the bottom limit is smaller.
    const int pieceBottom =
        std::min({bottom + (bottom - top + 2) / 3, bottom + upperMargin, bottomLimit});
    for (int x = oLeft; x <= oRight;) {
      if (flags[x - base] != 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 <= oRight && flags[end + 1 - base] == 0) ++end;
      const int first = x + f.outLeft, last = end + f.outLeft;
      uint32_t rows = Latin_PackPair(bottom, pieceBottom);
      // Only a blank run narrower than about one and a half word heights is tried. The accepted
      // rows come back through the pointer, so the copy uses their lower end and not pieceBottom.
      if ((last - first) * 2 < (bottom - top) * 3 &&
          Latin_AcceptMarkBox(image, width, height, &rows, Latin_PackPair(first, last)))
        f.Or(bottom, Latin_PairHigh(rows), first, last);
      x = end + 1;
    }
  }
  *outImage = std::move(image8);
  *outRows = Latin_PackPair(f.outTop, f.outBottom);
  *outColumns = Latin_PackPair(f.outLeft, f.outRight);
  return 1;
}
