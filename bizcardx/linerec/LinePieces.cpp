/*
 * Splits the bitmaps of a card's text lines into runs of inked columns, trims the runs to the rows
 * they use and rates how busy their strokes are. Card_CutLinesIntoPieces drives this: a line is
 * cut, then measured, and its pieces go into one array behind those of earlier lines. The line's
 * span records where they start and how many there are. After the cutting, line directions and
 * densities decide the reading order.
 */
#include "LinePieces.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "bizcardx/Card50.h"

namespace {

bool Ink(const uint8_t* bitmap, int stride, int x, int y) {
  return (bitmap[static_cast<ptrdiff_t>(y) * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

int RowInk(const uint8_t* bitmap, int stride, int y, int left, int right) {
  int c = 0;
  for (int x = left; x <= right; ++x) c += Ink(bitmap, stride, x, y);
  return c;
}

}  // namespace

void Card_LineExtent(const LineImage& line, int* length, int* thickness) {
  const int w = line.right - line.left + 1;
  const int h = line.bottom - line.top + 1;
  *length = line.direction == 0 ? w : h;
  *thickness = line.direction == 0 ? h : w;
}

// ORs the rows into columnMask, so a bit stays clear where the whole column is blank, and makes a
// piece of each run of set bits. The mask needs (length + 7) / 8 bytes; pieces points at the first
// free slot, and alreadyUsed counts the slots before it.
int32_t Card_CutLineByColumns(LinePiece* pieces, int* count, int alreadyUsed, int lineIndex,
                              uint8_t* columnMask, const uint8_t* bitmap, int length, int thickness) {
  const int stride = (length + 7) / 8;
  std::memset(columnMask, 0, static_cast<size_t>(stride));
  for (int y = 0; y < thickness; ++y) {
    const uint8_t* row = bitmap + static_cast<ptrdiff_t>(y) * stride;
    for (int b = 0; b < stride; ++b) columnMask[b] |= row[b];
  }
  int32_t status = 0;
  int n = 0;
  int open = -1;
  auto close = [&](int right) {
    LinePiece& p = pieces[n];
    p = LinePiece{};
    p.top = 0;
    p.bottom = static_cast<int16_t>(thickness - 1);
    p.left = static_cast<int16_t>(open);
    p.right = static_cast<int16_t>(right);
    p.kind = kPieceOrdinary;
    p.lineIndex = static_cast<uint16_t>(lineIndex);
    ++n;
    open = -1;
    // The status is set as the last slot is filled, so the scan stops before a write past the
    // room: with 1020 used, the fourth piece ends the line.
    if (alreadyUsed + n >= kPieceRoom) {
      n = kPieceRoom - alreadyUsed;
      status = kCardNoCharacter;
    }
  };
  for (int x = 0; x < length && status == 0; ++x) {
    const bool ink = (columnMask[x >> 3] & (0x80 >> (x & 7))) != 0;
    if (ink && open < 0) open = x;
    if (!ink && open >= 0) close(x - 1);
  }
  if (open >= 0 && status == 0) close(length - 1);

  for (int k = 0; k < n; ++k) {
    LinePiece& p = pieces[k];
    const bool narrow = p.right - p.left + 1 <= 8;
    int prev = -1;
    // In a piece wider than 8, a row of one or two ink pixels followed by a blank row is passed
    // over as a speck: ink counts 0, 1, 0, 5, 6 make row 3 the top. Narrow pieces keep such rows,
    // so a thin dot above a stem survives.
    for (int y = p.top; y <= p.bottom; ++y) {
      const int c = RowInk(bitmap, stride, y, p.left, p.right);
      if (prev == -1 || narrow || prev > 2 || c > 0) {
        if (prev > 0) {
          p.top = static_cast<int16_t>(y - 1);
          break;
        }
        prev = c;
      } else {
        prev = -1;
      }
    }
    prev = -1;
    for (int y = p.bottom; y >= p.top; --y) {
      const int c = RowInk(bitmap, stride, y, p.left, p.right);
      if (prev == -1 || narrow || prev > 2 || c > 0) {
        if (prev > 0) {
          p.bottom = static_cast<int16_t>(y + 1);
          break;
        }
        prev = c;
      } else {
        prev = -1;
      }
    }
    p.height = static_cast<int16_t>(p.bottom - p.top + 1);
    p.width = static_cast<int16_t>(p.right - p.left + 1);
    p.tested = 0;
    p.piecesInLine = static_cast<int16_t>(n);
    if (p.width < 6 || p.height < 6) p.kind = kPieceTiny;
  }
  *count = n;
  return status;
}

// Samples every second column and counts ink that begins under a blank pixel, so ink in the top
// row adds nothing. Nine columns give 5 samples; 12 starts in them make a density of 240. The span
// pools starts and columns, so wide pieces weigh more.
void Card_MeasureStrokeDensity(LinePieceSpan* span, int count, const uint8_t* bitmap,
                               LinePiece* pieces, int length) {
  const int stride = (length + 7) / 8;
  int64_t starts = 0, columns = 0;
  for (int k = 0; k < count; ++k) {
    LinePiece& p = pieces[k];
    // Tiny pieces keep density 0 and stay out of the line's figure, but they still count in
    // pieceCount.
    if (p.kind == kPieceTiny) continue;
    int s = 0, sampled = 0;
    for (int x = p.left; x <= p.right; x += 2) {
      ++sampled;
      for (int y = p.top + 1; y <= p.bottom; ++y)
        if (Ink(bitmap, stride, x, y) && !Ink(bitmap, stride, x, y - 1)) ++s;
    }
    p.sampledColumns = static_cast<int16_t>(sampled);
    p.density = static_cast<int16_t>(sampled > 0 ? s * 100 / sampled : 0);
    starts += s;
    columns += sampled;
  }
  span->density = static_cast<int16_t>(columns > 0 ? starts * 100 / columns : 0);
  span->pieceCount = static_cast<int16_t>(count);
}

void Card_SortLinesByDensity(int32_t* order, int frontCount, const LinePieceSpan* spans) {
  for (int i = 0; i < frontCount; ++i) {
    int best = i;
    for (int j = i + 1; j < frontCount; ++j)
      if (spans[order[j]].density > spans[order[best]].density) best = j;
    std::swap(order[i], order[best]);
  }
}

int32_t Card_CutLinesIntoPieces(LinePiece* pieces, int32_t* order, LinePieceSpan* spans,
                                const LineImage* lines, int lineCount) {
  int used = 0;
  int32_t status = 0;
  for (int i = 0; i < lineCount; ++i) {
    // Lines after the room is full get no pieces and their spans are not written, so the caller
    // must pass zeroed spans.
    if (status == kCardNoCharacter) continue;
    int length, thickness;
    Card_LineExtent(lines[i], &length, &thickness);
    if (length < 1 || thickness < 1 || lines[i].bits == nullptr) continue;
    uint8_t* mask = static_cast<uint8_t*>(std::malloc(static_cast<size_t>((length + 7) / 8)));
    if (mask == nullptr) {
      for (int k = 0; k < lineCount; ++k) order[k] = k;
      return kCardNoMemory;
    }
    int count = 0;
    status = Card_CutLineByColumns(pieces + used, &count, used, i, mask, lines[i].bits, length,
                                   thickness);
    Card_MeasureStrokeDensity(&spans[i], count, lines[i].bits, pieces + used, length);
    spans[i].firstPiece = static_cast<int16_t>(used);
    used += count;
    spans[i].pieceCount = static_cast<int16_t>(count);
    std::free(mask);
  }
  int vertical = 0;
  for (int i = 0; i < lineCount; ++i) vertical += lines[i].direction != 0;
  const bool horizontalMain = lineCount - vertical >= vertical;
  int front = 0;
  int back = lineCount - 1;
  for (int i = 0; i < lineCount; ++i) {
    const bool isVertical = lines[i].direction != 0;
    // Lines against the main direction, or above four stroke starts per sampled column, go last,
    // filled from the end. Of five lines with 1 vertical and 3 too dense, order ends in 3, 1,
    // while 0, 2 and 4 are sorted by density in front.
    const bool toBack = (horizontalMain ? isVertical : !isVertical) || spans[i].density > 400;
    if (toBack)
      order[back--] = i;
    else
      order[front++] = i;
  }
  Card_SortLinesByDensity(order, front, spans);
  return status;
}
