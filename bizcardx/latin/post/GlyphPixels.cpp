/*
 * Answers shape questions about a glyph by reading single pixels of the field image through Ink,
 * which treats everything outside the image as blank, so that a test may step past the edges. The
 * join tests look for ink in neighbouring columns; the shape tests count or bound the ink inside
 * the box.
 */
#include "post/GlyphPixels.h"

#include <algorithm>

#include "PassState.h"

namespace {

// One pixel of the run's field image; outside it there is no ink.
bool Ink(LatinRunContext& run, int x, int y) {
  const LatinPassState& st = run.pass;
  if (st.currentImage == nullptr || x < 0 || y < 0 || x >= st.currentWidth || y >= st.currentHeight) return false;
  const int stride = (st.currentWidth + 7) / 8;
  return (st.currentImage[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// 1 when some row of the box's first `rows` rows has ink in both columns.
int TopRowsJoin(LatinRunContext& run, int a, int b, int top, int rows) {
  for (int y = top; y < top + rows; ++y)
    if (Ink(run, a, y) && Ink(run, b, y)) return 1;
  return 0;
}

// First and last ink columns of rows [from, to) of the box; false when none.
bool InkColumns(LatinRunContext& run, const LatinChar* c, int from, int to, int& first, int& last) {
  first = last = -1;
  for (int x = c->left; x <= c->right; ++x)
    for (int y = from; y < to; ++y)
      if (Ink(run, x, y)) {
        // Columns run left to right and each is left at its first ink, so last ends as the
        // rightmost inked column.
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first >= 0;
}

}  // namespace

int Latin_HasLeftStem(LatinRunContext& run, const LatinChar* ch) {
  if (ch->right - ch->left < 3) return 1;
  const int rows = ch->bottom - ch->top + 1;
  int count = 0;
  for (int y = ch->top; y <= ch->bottom; ++y) count += Ink(run, ch->left + 1, y);
  // Strictly more than two thirds: a box of 30 rows needs 21 inked ones.
  return count > 2 * rows / 3 ? 1 : 0;
}

int Latin_TopJoinsRight(LatinRunContext& run, const LatinChar* ch) {
  if (ch->right - ch->left <= 2 || ch->bottom - ch->top >= 121 || run.pass.currentWidth < 1) return 0;
  const int rows = ch->bottom - ch->top + 1;
  const int beside = std::min(ch->right + 1, run.pass.currentWidth - 1);
  // Only the top third of the rows, at most 5, is looked at, so a neighbour touching lower down
  // does not count; a box under 3 rows yields no rows and the answer 0.
  return TopRowsJoin(run, ch->right, beside, ch->top, std::min(5, rows / 3));
}

int Latin_TopJoinsLeft(LatinRunContext& run, int left, int top, int right, int bottom) {
  if (right - left <= 2 || bottom - top >= 121 || left < 1 || right >= run.pass.currentWidth) return 0;
  return TopRowsJoin(run, left - 1, left, top, std::min(5, (bottom - top + 1) / 4));
}

int Latin_IsRShape(LatinRunContext& run, const LatinChar* ch) {
  if (ch->right - ch->left < 3) return 0;
  if (Latin_TopJoinsRight(run, ch) != 0) return 1;
  // With an odd number of rows the middle one goes to the lower half. A half without ink has no
  // columns to compare and rules the 'r' out.
  const int rows = ch->bottom - ch->top + 1, middle = ch->top + rows / 2;
  int tl, tr, bl, br;
  if (!InkColumns(run, ch, ch->top, middle, tl, tr) || !InkColumns(run, ch, middle, ch->bottom + 1, bl, br)) return 0;
  return br - bl < tr - tl && br < tr && bl + 2 < tl ? 1 : 0;
}

int Latin_InkJoinsAcross(LatinRunContext& run, int x, int top, int bottom) {
  for (int y = top; y <= bottom; ++y)
    if (Ink(run, x, y) && (Ink(run, x + 1, y - 1) || Ink(run, x + 1, y) || Ink(run, x + 1, y + 1))) return 1;
  return 0;
}
