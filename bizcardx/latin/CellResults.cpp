/*
 * Turns recognised cells into result characters and takes the measures that the line metrics and
 * shape tests need. Latin_ResolveLigatures belongs before LatinCell_ToChars, which splits a
 * ligature class into letters by the front candidate alone and drops its rivals. Ink rows count
 * from the top of the box, so users add the box top or the pass offset to them. The edge trimming
 * is separate and works on packed images, one bit per pixel with the leftmost pixel in the highest
 * bit.
 */
#include "CellResults.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "LetterClasses.h"
#include "PassState.h"

namespace {

// Letters of the ligature classes 20..25 ("ff" "fl" "fi" "ffl" "ffi" "rn").
const char* LigatureLetters(uint16_t code) {
  static constexpr const char* kLetters[6] = {"ff", "fl", "fi", "ffl", "ffi", "rn"};
  return code >= 20 && code <= 25 ? kLetters[code - 20] : nullptr;
}

bool IsLigature(uint16_t code) { return code >= 20 && code <= 25; }
bool IsDigit(uint16_t code) { return code >= '0' && code <= '9'; }

// A rival of a ligature within this distance of it takes the cell.
constexpr int kLigatureMargin = 24;

// Moves candidate k to the front, the ones before it one place back.
void MoveToFront(LatinCell* cell, int k) {
  // k lies below the candidate count, so a digit hint kept in codes[9] of a shorter list is not
  // moved.
  std::rotate(cell->codes, cell->codes + k, cell->codes + k + 1);
  std::rotate(cell->distances, cell->distances + k, cell->distances + k + 1);
  // The cell flags in attributes[0] stay with the cell.
  const uint16_t cellFlags = cell->attributes[0] & 0x4030;
  // The flags are taken out before the rotation and set again on the new front; otherwise they
  // would move to second place with the loser.
  cell->attributes[0] &= static_cast<uint16_t>(~0x4030);
  std::rotate(cell->attributes, cell->attributes + k, cell->attributes + k + 1);
  cell->attributes[0] |= cellFlags;
}

const LatinCell* CellAt(const LatinWordCells& word, int i) {
  // Null stands alike for an index outside the word, an empty entry and a cell without candidates,
  // so callers may ask for i - 1 and i + 1 unchecked.
  if (i < 0 || i >= Latin_Size(word)) return nullptr;
  const LatinCell* c = word[static_cast<size_t>(i)];
  return c != nullptr && c->candidateCount > 0 ? c : nullptr;
}

int CellHeight(const LatinCell* c) { return c->box.bottom - c->box.top + 1; }
int CellWidth(const LatinCell* c) { return c->box.right - c->box.left + 1; }

}  // namespace

void LatinCell_ResolveLigature(LatinCell* cell, bool digitContext) {
  const int n = std::min<int>(cell->candidateCount, 10);
  if (n < 2 || !IsLigature(cell->codes[0])) return;
  // Here distance does not count: the first digit wins however far it lies. Without a digit among
  // the candidates the ordinary rule below applies.
  if (digitContext)
    for (int i = 1; i < n; ++i)
      if (IsDigit(cell->codes[i])) return MoveToFront(cell, i);
  const char* letters = LigatureLetters(cell->codes[0]);
  // The first candidate that is no ligature decides, and the search ends there. Against "fi" at
  // 50, an 'h' at 74 takes the front and one at 75 does not.
  for (int i = 1; i < n; ++i) {
    const uint16_t c = cell->codes[i];
    if (IsLigature(c)) continue;
    // The range test comes first because the cast keeps only the low byte: 0x166 would otherwise
    // pass for 'f'.
    if (c < 0x80 && std::strchr(letters, static_cast<char>(c)) != nullptr) return;  // its own letter
    if (cell->distances[i] <= cell->distances[0] + kLigatureMargin) MoveToFront(cell, i);
    return;
  }
}

void Latin_ResolveLigatures(const LatinWords& words) {
  // A line mostly of digits (a phone, fax or number line).
  int digits = 0, marks = 0;
  for (const LatinWordCells& word : words) {
    for (int i = 0; i < Latin_Size(word); ++i)
      if (const LatinCell* c = CellAt(word, i)) {
        ++marks;
        digits += IsDigit(c->codes[0]) ? 1 : 0;
      }
  }
  // Two digits among four recognised cells are enough. The count is finished before any ligature
  // changes, so the result does not depend on word order.
  const bool digitLine = marks >= 4 && 2 * digits >= marks;
  for (const LatinWordCells& word : words) {
    for (int i = 0; i < Latin_Size(word); ++i) {
      LatinCell* cell = word[static_cast<size_t>(i)];
      if (cell == nullptr || cell->candidateCount < 2 || !IsLigature(cell->codes[0])) continue;
      // Neighbours are read as they stand now, so a cell just resolved to a digit counts as a
      // digit before the next one.
      const LatinCell* before = CellAt(word, i - 1);
      const LatinCell* after = CellAt(word, i + 1);
      const bool digitBefore = before != nullptr && IsDigit(before->codes[0]);
      const bool digitAfter = after != nullptr && IsDigit(after->codes[0]);
      const bool edgeBefore = i == 0, edgeAfter = i + 1 == Latin_Size(word);
      // A word of one cell has no digit neighbour, so only a digit line gives it a digit context.
      const bool digitContext = digitLine || (digitBefore && digitAfter) || (digitBefore && edgeAfter) ||
                                (edgeBefore && digitAfter);
      LatinCell_ResolveLigature(cell, digitContext);
    }
  }
}

// The caller provides room for three characters, the longest ligature.
int LatinCell_ToChars(LatinCell* cell, LatinChar* out) {
  const int count = cell->candidateCount;
  LatinChar ch{};
  ch.top = static_cast<int16_t>(count > 0 ? cell->box.top + cell->firstInkRow : cell->box.top);
  ch.bottom = static_cast<int16_t>(count > 0 ? cell->box.top + cell->lastInkRow : cell->box.bottom);
  ch.left = cell->box.left;
  ch.right = cell->box.right;
  uint32_t flags = 0;
  // The upper half carries how far the body starts below the first ink row: bodyTop 9 and
  // firstInkRow 2 give 7.
  if (cell->hasMarks != 0 && Latin_ClassOf(Latin_HasMark, cell->codes[0]) != 0)
    flags = static_cast<uint32_t>(static_cast<uint16_t>(cell->bodyTop - cell->firstInkRow)) << 16;
  flags |= static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(cell->attributes[0])));
  if ((flags & 1) == 0 && count > 0) {
    // An unslanted front candidate can still be outvoted by entries with the same code. Two
    // slanted of three set the bit, one of two does not.
    int same = 0, slanted = 0;
    for (int i = 0; i < count && i < 10; ++i)
      if (cell->codes[i] == cell->codes[0]) {
        ++same;
        slanted += cell->attributes[i] & 1;
      }
    if (2 * slanted > same) flags |= 1;
  }
  ch.flags = flags;

  const char* letters = count > 0 ? LigatureLetters(cell->codes[0]) : nullptr;
  if (letters == nullptr) {
    ch.count = static_cast<int16_t>(count);
    for (int i = 0; i < count && i < 10; ++i) {
      ch.codes[i] = cell->codes[i];
      ch.scores[i] = cell->distances[i];
    }
    if (count < 10) ch.codes[9] = cell->codes[9];
    out[0] = LatinChar(ch);
    return 1;
  }
  // The rivals were rivals of the joined shape, so each letter gets only the shared box, flags and
  // distance. The cell itself is cut to one candidate too, so its rivals have to be read before
  // this call.
  cell->candidateCount = 1;
  ch.count = 1;
  ch.scores[0] = cell->distances[0];
  const int n = static_cast<int>(std::strlen(letters));
  for (int i = 0; i < n; ++i) {
    out[i] = LatinChar(ch);
    out[i].codes[0] = static_cast<uint8_t>(letters[i]);
  }
  return n;
}

void Latin_CellLineMetrics(LatinRunContext& run, const LatinCell* cell) {
  const uint16_t c0 = cell->codes[0];
  // Only a close match may move the lines, and the 'l' family is left out.
  if (cell->distances[0] > 100 || Latin_FamilyOf(run, c0) == 'l') return;
  const int offset = run.pass.cellRowOffset;
  int top = offset + cell->firstInkRow;
  const int bottom = offset + cell->lastInkRow;
  if (Latin_ClassOf(Latin_HasMark, c0) != 0) {
    if (cell->hasMarks == 0) return;
    // A letter with a mark is measured from its body, or the mark would raise the line.
    top = offset + cell->bodyTop;
  }
  const int h = bottom - top + 1;
  LatinZoneGuess& g = run.lineMetrics;
  // A base line of -2 means none is set yet. A descender covering rows 10 to 39 has h 30, which
  // puts the base line at 29 and the descender line at 39.
  if (g.baseLine == -2) {
    if (Latin_ClassOf(Latin_XHeightBody, c0) != 0) {
      g.meanLine = top;
      g.baseLine = bottom;
    } else if (Latin_ClassOf(Latin_Descender, c0) != 0) {
      g.meanLine = top;
      g.baseLine = bottom - h / 3;
      g.descLine = bottom;
    }
  }
  uint8_t& f = run.pass.metricsFlag;
  const uint8_t heightClass = Latin_ClassOf(Latin_HeightClass, c0);
  const int B = g.baseLine;
  // Corrects an upper line when a letter standing on the base line fills only part of the band.
  // With upperLine 10 and B 49 the band is 40 rows, and heights from 21 to 31 qualify. State 3
  // then closes both corrections.
  if (f == 1 && (heightClass & 2) != 0 && std::abs(bottom - B) < 3 && 5 * h < 4 * (B - g.upperLine + 1) &&
      2 * h > B - g.upperLine + 1) {
    g.upperLine += bottom - B;
    g.meanLine = top;
    g.baseLine = bottom;
    // The opposite case: the letter is much taller than the mean line allows. With meanLine 20 and
    // B 49, heights from 41 rows up make its top the upper line.
    f = 3;
  } else if (f == 2 && (heightClass & 1) != 0 && c0 != 't' && std::abs(bottom - B) < 3 &&
             4 * (B - g.meanLine + 1) < 3 * h) {
    g.meanLine += bottom - B;
    g.upperLine = top;
    g.baseLine = bottom;
    f = 3;
  }
}

int LatinCell_FindInkRows(LatinCell* cell) {
  const int height = CellHeight(cell), width = CellWidth(cell);
  cell->firstInkRow = -1;
  cell->lastInkRow = static_cast<int16_t>(height);
  auto rowHasInk = [&](int r) {
    if (cell->bitmap == nullptr) return false;
    const uint8_t* row = cell->bitmap + static_cast<ptrdiff_t>(r) * cell->rowWidth;
    for (int x = 0; x < width && x < cell->rowWidth; ++x)
      if (row[x] != 0) return true;
    return false;
  };
  for (int r = 0; r < height; ++r)
    if (rowHasInk(r)) {
      cell->firstInkRow = static_cast<int16_t>(r);
      break;
    }
  for (int r = height - 1; r >= 0; --r)
    if (rowHasInk(r)) {
      cell->lastInkRow = static_cast<int16_t>(r);
      break;
    }
  // Without ink or bitmap the search leaves values outside the box, and these lines turn them into
  // the full box height.
  if (cell->firstInkRow < 0 || cell->firstInkRow > height - 1) cell->firstInkRow = 0;
  if (cell->lastInkRow < 0 || cell->lastInkRow > height - 1) cell->lastInkRow = static_cast<int16_t>(height - 1);
  // Filled only while it is -1, so a body top set earlier survives repeated calls.
  if (cell->bodyTop == -1) cell->bodyTop = cell->firstInkRow;
  return cell->lastInkRow - cell->firstInkRow + 1;
}

int LatinCell_RightEdgeStraight(LatinCell* cell) {
  const int h = LatinCell_FindInkRows(cell);
  if (h < 6 || cell->bitmap == nullptr) return 0;
  const int width = CellWidth(cell);
  const auto m = std::make_unique_for_overwrite<int[]>(h);
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = cell->bitmap + static_cast<ptrdiff_t>(cell->firstInkRow + r) * width;
    int gap = width;
    for (int x = width - 1; x >= 0; --x)
      if (row[x] != 0) {
        gap = width - 1 - x;
        break;
      }
    m[r] = gap;
  }
  int s1 = 0, s2 = 0;
  // Both sums walk outward from the middle row, adding 1 where the right gap widens and taking 1
  // off where it narrows, so a bulging edge gives positive sums. The outermost row at each end is
  // not compared.
  for (int r = h / 2; r >= 2; --r) s1 += m[r] < m[r - 1] ? 1 : (m[r] > m[r - 1] ? -1 : 0);
  for (int r = h / 2; r <= h - 3; ++r) s2 += m[r] < m[r + 1] ? 1 : (m[r] > m[r + 1] ? -1 : 0);
  int v = s1 > s2 ? s1 : s2;
  if (s1 + s2 > v) v = s1 + s2;
  // v is the largest of both sums and their total. A v of 1 passes from 6 rows, 2 from 19 and 3
  // from 22.
  return 5 * v < h && (v < 2 || h > 18) && (v < 3 || h > 21) ? 1 : 0;
}

void Latin_TrimEdgeColumns(uint8_t* image, int W, int H) {
  if (image == nullptr || !(W > 2 && W < 4000 && H > 0 && H < 2000 && 2 * W < H)) return;
  const int stride = (W + 7) / 8;
  auto ink = [&](int x, int y) { return (image[y * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0; };
  auto clear = [&](int x, int from, int to) {
    for (int y = from; y <= to; ++y) image[y * stride + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
  };
  auto column = [&](int x, int* pixels, int* runs) {
    *pixels = *runs = 0;
    bool inRun = false;
    for (int y = 0; y < H; ++y) {
      const bool v = ink(x, y);
      *pixels += v ? 1 : 0;
      if (v && !inRun) ++*runs;
      inRun = v;
    }
  };
  int c0, r0, cR, rR, c1, c2, unused;
  // All columns are measured before any is cleared, so trimming the left edge does not change the
  // test of the right one.
  column(0, &c0, &r0);
  column(W - 1, &cR, &rR);
  column(1, &c1, &unused);
  column(W - 2, &c2, &unused);
  // Clears an edge column above the last two rows, and those too when asked.
  auto trim = [&](int x, bool lastRowsToo) {
    clear(x, 0, H - 3);
    if (lastRowsToo) clear(x, H - 2, H - 1);
  };
  // A very thin glyph needs one inner column more than two thirds full, 21 pixels of 30 rows. An
  // edge column less than half full or broken into three or more runs is then cleared.
  if (4 * W < H && W >= 3 && W <= 6 && (2 * H < 3 * c1 || 2 * H < 3 * c2)) {
    if (2 * c0 < H || r0 > 2) trim(0, r0 > 2);
    if (2 * cR < H || rR > 2) trim(W - 1, rR > 2);
    return;
  }
  // Wider glyphs need a nearly full neighbour column, at least 28 pixels of 30 rows, before a
  // ragged edge counts as stray.
  if (r0 > 2 && c1 > H - 3) trim(0, 2 * c0 > H);
  if ((rR > 2 || (2 * cR < H && rR != 2)) && c2 > H - 3) {
    trim(W - 1, 2 * cR > H);
    // Once the right edge was stray, two runs are enough to condemn a thin left edge.
    if (2 * c0 < H && c1 > H - 3 && r0 > 1) clear(0, 0, H - 3);
  }
}
