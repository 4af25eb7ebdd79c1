/*
 * Reads and scores one piece P of a word cell W, bounded by cuts a and b, with special care for
 * dots, dashes, accents and punctuation. Latin_ClassifyPiece gives dot-sized pieces to
 * Latin_ClassifySmallMark, assigns flat bars a dash, and has the recogniser read the rest before
 * trying marks and language accents. Latin_PunctuationContextRules works on a piece that already
 * has a reading and weighs it against the readings recorded in a table. P is edited in place, a
 * lower score is better, and snapshots let a worse reading with marks be undone. Piece i lies
 * between cuts i-1 and i, so a = -1 means the left edge.
 */
#include "split/PieceTests.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "CellComponents.h"
#include "Components.h"
#include "CutPaths.h"
#include "Dictionaries.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "ShapeTests.h"
#include "split/SplitterRules.h"

namespace {

constexpr uint16_t kApostrophe = 39;

// Zero stands for "no candidate", so callers can compare the result without checking the count
// first.
uint16_t First(const LatinCell* c) { return c->candidateCount > 0 ? c->codes[0] : 0; }
uint16_t Shape(LatinRunContext& run, uint16_t code) { return Latin_SplitShape(run, code); }
bool Punct(uint16_t code) { return Latin_ClassOf(Latin_Punctuation, code) != 0; }
bool MarkBearing(uint16_t code) { return Latin_ClassOf(Latin_HasMark, code) != 0; }
int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
// One less than InkHeight: ink rows 10 to 19 give a span of 9 and a height of 10. The ratio tests
// below mix the two, so they are not interchangeable.
int Span(const LatinCell* c) { return c->lastInkRow - c->firstInkRow; }
int ImageHeight(const LatinBox& b) { return b.bottom - b.top + 1; }
int BlockHeight(LatinRunContext& run) { return ImageHeight(run.pass.blockImageBox); }
// Code 0 is refused because strchr would match it against the string's terminator. Codes of 128
// and up are refused before the cast to char can turn them into something else.
bool In(uint16_t c, const char* set) { return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr; }

// Replaces the whole candidate list, clearing old codes and distances so that nothing stale
// follows the one entry. The score becomes 1, the value that the context rules later look for on
// recorded periods.
void Single(LatinCell* p, uint16_t code, int distance) {
  std::memset(p->codes, 0, sizeof p->codes);
  std::memset(p->distances, 0, sizeof p->distances);
  p->codes[0] = code;
  p->distances[0] = static_cast<uint16_t>(distance);
  p->candidateCount = 1;
  p->score = 1;
}

// An apostrophe reading, optionally with '.' as the second one.
void Apostrophe(LatinCell* p, int secondDistance) {
  const uint16_t d = p->distances[0];
  Single(p, kApostrophe, d);
  if (secondDistance >= 0) {
    p->codes[1] = '.';
    p->distances[1] = static_cast<uint16_t>(secondDistance);
    p->candidateCount = 2;
  }
}

// The reading comes through the rules table, so the recogniser can be exchanged without touching
// these tests.
int Reread(LatinRunContext& run, LatinCell* p) { return Latin_SplitterRules().recognise(run, p, 1, 1); }

// Attaches the free set-aside components sharing P's columns; on success
// P is read again with its marks and its boundary bits set.
bool AttachMarks(LatinRunContext& run, int a, LatinCell* W, int b, LatinCell* P) {
  // With nothing to attach, the reading, score and flags are not rewritten here. Otherwise the
  // order matters: LatinCell_SetCutFlags looks at both hasMarks and the first code, so it has to
  // come after the reread.
  if (LatinCell_CollectComponents(run, P, 1) <= 0) return false;
  P->hasMarks = 1;
  Reread(run, P);
  LatinCell_SetCutFlags(a, W, b, P);
  return true;
}

// A result cell for the bare reading, released at the end of its scope.
struct Snapshot {
  LatinRunContext& run;
  LatinCell cell;
  explicit Snapshot(LatinRunContext& r) : run(r) { LatinCell_Init(&cell); }
  ~Snapshot() { LatinCell_Release(&cell); }
  // Copying is deleted so that each LatinCell_Init is matched by one LatinCell_Release.
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  void Take(const LatinCell* p) {
    cell.membership.clear();
    LatinCell_CopyResult(run, p, &cell);
  }
};

void Restore(LatinCell* P, LatinCell* before) {
  LatinCell_MoveResult(P, before);
  P->hasMarks = 0;
}

// Membership holds indices into the word's component list. The pointer returned is borrowed from
// that list, and is null for an empty membership, a missing list or an index out of range.
const LatinComponent* FirstMember(LatinRunContext& run, const LatinCell* P) {
  const LatinComponentList* list = run.pass.wordComponents;
  if (P->membership.empty() || list == nullptr) return nullptr;
  const int i = P->membership[0];
  return i >= 0 && i < Latin_Size(*list) ? (*list)[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace

int Latin_CutCount(const LatinCell* W) {
  return W != nullptr && W->cutPaths != nullptr ? static_cast<int>(W->cutPaths->size()) : 0;
}

// Out-of-range boundaries give null, which covers both word edges: -1 on the left and the cut
// count on the right.
const LatinCutPath* Latin_CutAt(const LatinCell* W, int b) {
  return b >= 0 && b < Latin_CutCount(W) ? (*W->cutPaths)[static_cast<size_t>(b)].get() : nullptr;
}

// Zero covers two cases, a seam and a word edge without a path. A nonzero result therefore also
// guarantees that Latin_CutAt is not null, and later code dereferences the path on that basis.
int LatinCell_IsInkCut(const LatinCell* W, int b) {
  const LatinCutPath* path = Latin_CutAt(W, b);
  return path != nullptr && (path->flags & kCutSeam) == 0 ? 1 : 0;
}

// Bits are only added, never cleared. 0x10 and 0x20 record an ink cut at the left and right
// boundary. 0x40 records a gap: either an inner boundary is no ink cut, or marks were attached but
// the first code is not one that bears marks.
void LatinCell_SetCutFlags(int a, LatinCell* W, int b, LatinCell* P) {
  uint16_t& bits = P->attributes[0];
  if (LatinCell_IsInkCut(W, a) != 0) bits |= 0x10;
  if (LatinCell_IsInkCut(W, b) != 0) bits |= 0x20;
  bool gap = P->hasMarks != 0 && !MarkBearing(First(P));
  for (int k = a + 1; k < b && !gap; ++k) gap = LatinCell_IsInkCut(W, k) == 0;
  if (gap) bits |= 0x40;
}

// With a word span of 40, the piece must be under 10 pixels in both directions, and its top at
// most 13 rows above the word's last ink row.
int Latin_IsSmallLowMark(LatinCell* W, int x, LatinCell* P) {
  const int D = Span(W);
  return LatinCell_IsInkCut(W, x) != 0 && 4 * InkHeight(P) < D && 4 * Width(P) < D &&
                 3 * (W->lastInkRow - P->firstInkRow) < D
             ? 1
             : 0;
}

int Latin_IsDotSized(LatinRunContext& run, LatinCell* P) {
  const LatinZoneGuess& m = run.lineMetrics;
  // While resegmenting, the limit is half the distance from mean line to base line, provided
  // neither is -2. Lines at 10 and 29 give 20 / 2 = 10. Otherwise a quarter of the block height
  // serves, and in both cases the limit is at least 6.
  if (run.pass.resegmenting != 0 && m.meanLine != -2 && m.baseLine != -2) {
    const int limit = std::max(6, (m.baseLine - m.meanLine + 1) / 2);
    if (Width(P) > limit || InkHeight(P) > limit) return 0;
  }
  const int limit = std::max(6, BlockHeight(run) / 4);
  return Width(P) <= limit && InkHeight(P) <= limit ? 1 : 0;
}

int Latin_IsFreeDash(LatinCell* W, int a, int b, const LatinBox* imageBox, LatinCell* P) {
  return First(P) == '-' && LatinCell_IsInkCut(W, a) == 0 && LatinCell_IsInkCut(W, b) == 0 &&
                 P->firstInkRow > ImageHeight(*imageBox) / 3
             ? 1
             : 0;
}

// Needs less than half the word's ink height and a top in its upper third. The size limit then
// depends on the side: under 6 pixels at a left ink cut, under 7 at a right one.
int Latin_IsDotBesideCut(LatinCell* W, int a, int b, LatinCell* P) {
  const int D = Span(W), w = Width(P), h = InkHeight(P);
  if (2 * h >= InkHeight(W) || P->firstInkRow >= W->firstInkRow + D / 3) return 0;
  return (LatinCell_IsInkCut(W, a) != 0 && w < 6 && h < 6) || (LatinCell_IsInkCut(W, b) != 0 && w < 7 && h < 7) ? 1
                                                                                                                : 0;
}

int Latin_ClassifySmallMark(LatinRunContext& run, int a, int b, const LatinBox* imageBox, LatinCell* W, LatinCell* P) {
  // The top row is kept before any attachment, because added marks can move P->firstInkRow. The
  // comparison with r0 below accepts a colon only if the top stayed where it was.
  const int r0 = P->firstInkRow, D = Span(W), M = (W->firstInkRow + W->lastInkRow) / 2;
  const bool inkA = LatinCell_IsInkCut(W, a) != 0, inkB = LatinCell_IsInkCut(W, b) != 0;
  if (r0 < W->firstInkRow + (D + 1) / 3 && inkA) {
    if (AttachMarks(run, a, W, b, P)) return First(P) == ':' && P->score < 40 && P->firstInkRow == r0 ? 1 : 0;
    // Without marks, the piece goes on only if it is flat or sits near the upper line and not
    // below the mean line. Adding the block's top brings the cell rows to the same origin as the
    // line metrics.
    const LatinZoneGuess& m = run.lineMetrics;
    const int top = run.pass.blockBox.top;
    if (m.upperLine == -2 || m.meanLine == -2 || Width(P) >= 2 * InkHeight(P) ||
        std::abs(top + r0 - m.upperLine) >= (m.meanLine - m.upperLine + 1) / 2 || m.meanLine < top + P->lastInkRow)
      return 4;
  }
  // A provisional reading from shape alone. It must be set before the next test, since
  // Latin_IsFreeDash looks at the first code.
  if (Width(P) > InkHeight(P) + 2)
    Single(P, '-', 2);
  else
    Single(P, LatinCell_LeansRight(P) != 0 ? ',' : '.', 2);
  if (Latin_IsFreeDash(W, a, b, imageBox, P) != 0) return 1;
  if (Latin_IsDotBesideCut(W, a, b, P) != 0) return 4;
  if (r0 > M) {
    AttachMarks(run, a, W, b, P);
    return (!inkA && !inkB && First(P) != kApostrophe) || (First(P) == ':' && P->score < 40 && !inkA) ? 1 : 0;
  }
  // A dot in the word's top row either gains marks and is read again, or becomes an apostrophe at
  // distance 2 with '.' second at distance 3.
  if (r0 == W->firstInkRow && First(P) == '.') {
    if (!AttachMarks(run, a, W, b, P)) Apostrophe(P, P->distances[0] + 1);
    return 0;
  }
  // The middle third: with a first row of 0 and a span of 30, the top must lie in rows 11 to 19.
  if (r0 > W->firstInkRow + (D + 1) / 3 && r0 < W->firstInkRow + (2 * D + 2) / 3 && Width(P) > InkHeight(P) + 1) {
    Single(P, '-', 2);
    return 0;
  }
  // A mark wholly above the middle becomes an apostrophe. The -1 leaves out the second candidate
  // when the provisional reading was not a period.
  if (P->lastInkRow < M) Apostrophe(P, First(P) == '.' ? 3 : -1);
  return 0;
}

// Saves the bare reading in `before`, rereads P with marks if the bare reading looks like a letter
// that lost some, then judges the pair. Plausible gains such as 'v' to 'y' or 'c' to 'e' have
// their score halved, so 60 becomes 30. Clearly worse ones are restored. `before` is returned in
// every case.
LatinCell* Latin_RetryWithMarks(LatinRunContext& run, LatinCell* before, LatinCell* W, int a, int b, LatinCell* P) {
  const uint16_t c0 = First(P);
  before->membership.clear();
  LatinCell_CopyResult(run, P, before);
  const uint16_t s0 = Shape(run, c0);
  const bool mayHaveLost = In(s0, "vl!Jz][).") || (In(c0, "Ltrcijd") && P->distances[0] >= 41) || P->score >= 41 ||
                           P->distances[0] >= 101;
  if (!mayHaveLost || !AttachMarks(run, a, W, b, P)) return before;
  const uint16_t c = First(P);
  const int was = before->score;
  auto worse = [&] { return P->score > was + 20; };
  bool undo = false;
  if (c0 == 'r' && c == 'r' && worse()) undo = true;
  if (!undo && s0 == 'v') {
    // The factor of three catches good bare scores that the margin of 20 would miss: from 5, a new
    // score of 16 is undone although it is only 11 worse.
    if (Shape(run, c) == 'y' && P->score < 70)
      P->score = static_cast<int16_t>(P->score / 2);
    else if (worse() || P->score > 3 * was)
      undo = true;
  }
  if (!undo && P->score >= 41 && P->score <= 99 && c0 == 'd') {
    if (c == 'a')
      P->score = static_cast<int16_t>(P->score / 2);
    else if (worse())
      undo = true;
  }
  if (!undo && P->score >= 41 && P->score <= 99 && c0 == 'L') {
    if (Shape(run, c) == 'i')
      P->score = static_cast<int16_t>(P->score / 2);
    else if (worse())
      undo = true;
  }
  if (!undo && (c == 'i' || c == 'j')) {
    // An edge has no path: only a cut path's counters are read.
    const LatinCutPath* left = Latin_CutAt(W, a);
    // Beside an ink cut the bonus needs a thin stroke. With an ink height of 40, the cut's first
    // counter must be below 10 and the piece narrower than 12. At a seam or word edge it is given
    // without this test.
    const bool thinInk = left != nullptr && LatinCell_IsInkCut(W, a) != 0 &&
                         4 * left->inkCounters[0] < InkHeight(P) && 4 * (Width(P) - 2) < InkHeight(P);
    if (LatinCell_IsInkCut(W, a) == 0 || thinInk) P->score = static_cast<int16_t>(P->score / 2);
  }
  if (!undo && c0 == 'c') {
    if (c == 'e' && P->score < 100)
      P->score = static_cast<int16_t>(P->score / 2);
    else if (worse())
      undo = true;
  }
  if (!undo && c0 != 'c' && c >= 20 && c <= 25 && P->candidateCount >= 1) undo = true;
  if (undo) {
    // Restoring also clears hasMarks, and this is what lets Latin_ClassifyPiece go on to the
    // language accents.
    Restore(P, before);
    return before;
  }
  // While resegmenting, a mark-bearing code scoring 100 or less stands without being compared with
  // the bare reading.
  if (P->hasMarks != 0 && (run.pass.resegmenting == 0 || P->score > 100 || !MarkBearing(First(P))))
    Latin_KeepBetterResult(P, before);
  return before;
}

LatinCell* Latin_AttachLanguageAccents(LatinRunContext& run, LatinCell* before, LatinCell* W, int a, int b,
                                       LatinCell* P) {
  before->membership.clear();
  LatinCell_CopyResult(run, P, before);
  struct Row {
    int language;
    const char* shapes;
  };
  // Finnish, French, German, Spanish, Italian, Swedish, Danish, Norwegian,
  // then Dutch and Portuguese on one row.
  static constexpr Row kRows[] = {{102, "oA"},      {103, "oAEelu"}, {104, "Aou"}, {105, "NnAEeluo"},
                                  {106, "eiouAEl"}, {107, "Aoe"},    {108, "Ao"},  {109, "AEeo"}};
  bool attached = false;
  // The first code is looked up again for each row, so once marks are attached, later rows test
  // the new reading. Several loaded languages can each trigger an attempt.
  for (const Row& row : kRows)
    if (latinLangLoaded[row.language] != 0 && In(Shape(run, First(P)), row.shapes))
      attached = AttachMarks(run, a, W, b, P) || attached;
  const bool dutchOrPortuguese = latinLangLoaded[110] != 0 || latinLangLoaded[111] != 0;
  if (dutchOrPortuguese && In(Shape(run, First(P)), "AEeoliu")) {
    attached = AttachMarks(run, a, W, b, P) || attached;
  } else if (latinLangLoaded[112] != 0 && (In(Shape(run, First(P)), "aoeu") || First(P) == 30)) {
    attached = AttachMarks(run, a, W, b, P) || attached;
  }
  if (attached) Latin_KeepBetterResult(P, before);
  return before;
}

void Latin_DotlessIRepair(LatinCell* W, int a, LatinCell* P) {
  const uint16_t c = First(P);
  if (c != 0xEC && c != 0xCC) return;
  const LatinCutPath* left = Latin_CutAt(W, a);
  if (left == nullptr || LatinCell_IsInkCut(W, a) == 0) return;
  // Rows 0 to 30 give 30 - 20 = 10, so the code changes only if the left cut ends above row 10.
  // Distances and score stay as they were.
  if (left->lowerRow < P->lastInkRow - (2 * (P->lastInkRow - P->firstInkRow) + 2) / 3) P->codes[0] = 'i';
}

// Tests run from most to least specific: dot-sized, flat, bar at a marked cut, then ordinary
// recognition. The result is 0, 1 or 4, and P carries its reading and cut flags on return.
int Latin_ClassifyPiece(LatinRunContext& run, int a, int b, LatinBox* boxes, LatinCell* W, LatinCell* P) {
  const int h = Span(P), H = h + 1, Wd = Width(P), LH = BlockHeight(run), L4 = std::max(6, LH / 4);
  const bool inkA = LatinCell_IsInkCut(W, a) != 0, inkB = LatinCell_IsInkCut(W, b) != 0;
  const LatinCutPath* pa = Latin_CutAt(W, a);
  const LatinCutPath* pb = Latin_CutAt(W, b);
  Snapshot saved(run);
  if (Latin_IsDotSized(run, P) != 0) {
    const int r = Latin_ClassifySmallMark(run, a, b, &run.pass.blockImageBox, W, P);
    LatinCell_SetCutFlags(a, W, b, P);
    return r;
  }
  // Counts as 0 when there are no boxes or the box is unset (negative top), so only bars less than
  // 4 rows high then pass the height comparisons.
  auto pieceSpan = [&](int i) { return boxes != nullptr && boxes[i].top >= 0 ? boxes[i].bottom - boxes[i].top : 0; };
  // The snapshot is taken here, so attachStep must come after dash(): it compares the reread piece
  // with this saved dash.
  auto dash = [&] {
    Single(P, '-', 2);
    LatinCell_SetCutFlags(a, W, b, P);
    saved.Take(P);
  };
  // The mark attachment that closes the dash cases.
  auto attachStep = [&](int r) {
    if (!AttachMarks(run, a, W, b, P)) return r;
    const LatinComponent* first = FirstMember(run, P);
    // An '=' is kept outright if its first component is about as wide as the bare dash. For a
    // width of 20, the difference may be at most 4.
    if (First(P) == '=' && first != nullptr && 4 * std::abs(Latin_ComponentWidth(first) - Wd) < Wd) return r;
    Latin_KeepBetterResult(P, &saved.cell);
    return r;
  };
  if (H <= L4 && Wd >= 2 * h + 2 && (!inkA || !inkB)) {
    dash();
    const int r = !inkA && !inkB && P->firstInkRow > LH / 3 ? 1 : 0;
    return inkA ? r : attachStep(r);
  }
  const bool wide = Wd >= 2 * h + 2;
  // The path pb may be null at the right edge. It is dereferenced only if inkB holds, which
  // implies a path.
  if (wide && pa != nullptr && (pa->flags & kCutBarStart) != 0 && (!inkB || (pb->flags & kCutBarEnd) != 0) &&
      H < pieceSpan(a + 1) + 4) {
    dash();
    return inkA ? 0 : attachStep(0);
  }
  // The mirror of the case above, written as its negation. The dash at the end is reached only by
  // a wide piece whose right cut carries kCutBarEnd and whose height is less than that of its last
  // piece plus 4.
  if (!wide || (pa != nullptr && (pa->flags & (kCutSeam | kCutBarStart)) == 0) || pb == nullptr ||
      (pb->flags & kCutBarEnd) == 0 || pieceSpan(b) + 4 <= H) {
    Reread(run, P);
    LatinCell_SetCutFlags(a, W, b, P);
    Latin_RetryWithMarks(run, &saved.cell, W, a, b, P);
    if (P->hasMarks == 0) {
      Snapshot accents(run);
      Latin_AttachLanguageAccents(run, &accents.cell, W, a, b, P);
    }
    Latin_DotlessIRepair(W, a, P);
    // An 'l' hardly taller than the cut beside it gets 4. If the cut's rows are 5 to 35, heights
    // up to 33 qualify. inkA guarantees that pa is not null.
    if (First(P) == 'l' && inkA && H - 4 < pa->lowerRow - pa->upperRow) return 4;
    return P->score == 10000 ? 4 : 0;
  }
  dash();
  return inkA ? 0 : attachStep(0);
}

// Applies eleven rules in order, changing the scores of P and of table entries. Order matters: a
// rule that raises P to 200 shuts out the later ones that require a score below 40, and a later
// result overwrites an earlier one. The code c is read once, and leftBounds[k] is the left
// boundary of table[k].
int Latin_PunctuationContextRules(LatinRunContext& run, LatinCell* W, LatinCell* P, int a, int b, LatinBox* boxes,
                                  LatinCell* table, int count, const int* leftBounds, LatinCell* previous) {
  const uint16_t c = First(P);
  const int n = Latin_CutCount(W);
  const bool inkA = LatinCell_IsInkCut(W, a) != 0, inkB = LatinCell_IsInkCut(W, b) != 0;
  const bool bit1 = (P->attributes[0] & 1) != 0;
  auto inkAt = [&](int k) { return LatinCell_IsInkCut(W, leftBounds[k]) != 0; };
  auto cleanInside = [&] {
    for (int k = a + 1; k < b; ++k)
      if (LatinCell_IsInkCut(W, k) == 0) return true;
    return false;
  };
  int r = 0;
  // 1: a colon yields to recorded apostrophes and quotes.
  if (c == ':' || c == ';') {
    if (P->score < 40 && (!inkB || (previous != nullptr && First(previous) == kApostrophe))) {
      // One point worse is enough to lose: an apostrophe recorded at 12 puts the colon at 13. With
      // several matches the last one decides.
      if (bit1)
        for (int k = 0; k < count; ++k)
          if (First(&table[k]) == kApostrophe) P->score = static_cast<int16_t>(table[k].score + 1);
      if (!inkA) r = 1;
    }
    if (bit1)
      for (int k = 0; k < count; ++k)
        if (First(&table[k]) == '"') P->score = static_cast<int16_t>(table[k].score + 1);
  }
  // 2: '=' over a narrow recorded period.
  if (c == '=')
    for (int k = 0; k < count; ++k)
      if (First(&table[k]) == '.' && !inkAt(k) && Width(&table[k]) * 3 + 3 < Width(P) * 2 + 2) P->score = 200;
  // 3: a colon whose gap lies inside the rows of an ink cut at its side.
  if ((c == ':' || c == ';') && (inkA || inkB) && P->bitmap != nullptr) {
    const int w = Width(P);
    // Only the first empty row below the top is examined, as the break shows. It stands for the
    // gap between the colon's parts.
    for (int y = std::max<int>(P->firstInkRow, 0); y < P->lastInkRow; ++y) {
      bool ink = false;
      for (int x = 0; x < w && !ink; ++x) ink = P->bitmap[static_cast<ptrdiff_t>(y) * P->rowWidth + x] != 0;
      if (ink) continue;
      auto inside = [&](int bound) {
        const LatinCutPath* p = Latin_CutAt(W, bound);
        return LatinCell_IsInkCut(W, bound) != 0 && y > p->upperRow && y < p->lowerRow;
      };
      if (inside(a) || inside(b)) P->score = 200;
      break;
    }
  }
  // 4: a quote takes the score of a better period at an ink cut.
  if (c == '"' && P->score < 80 && !inkA && !inkB)
    for (int k = 0; k < count; ++k)
      if (Shape(run, First(&table[k])) == '.' && table[k].score < P->score && inkAt(k))
        P->score = static_cast<int16_t>(table[k].score - 1);
  // 5: a low or high mark standing apart from the ink at its left.
  if (b - a == 1 && Latin_ClassOf(Latin_PunctPosition, c) != 0 && !inkA && !inkB && boxes != nullptr) {
    // Steps left over unset boxes and judges only the nearest valid one. If that ends at column 40
    // in a block 40 rows high, P must start at column 43 or later.
    for (int piece = a; piece >= 0; --piece) {
      if (boxes[piece].top < 0) continue;
      if (boxes[piece].right + std::min(3, BlockHeight(run) / 4) <= P->box.left && P->score < 40 && c != kApostrophe &&
          c != '-')
        r = 1;
      break;
    }
  }
  // 6: a closing sign ending at an ink cut.
  if ((c == '>' || c == ')') && inkB) r = 4;
  // 7: punctuation spanning a white gap.
  if (Punct(c) && c != ':' && c != ';' && c != '"' && b - a > 1 && P->score < 40 && cleanInside()) P->score = 200;
  // 8: punctuation cut out of ink on both sides.
  if (Punct(c) && c != '/' && c != '-' && c != '_' && P->score < 40 && inkA && inkB) {
    P->score = 200;
    r = 4;
  }
  // 9: a colon-shaped reading against recorded periods at clean boundaries.
  if (Shape(run, c) == ':' && P->score < 40) {
    for (int k = 0; k < count; ++k) {
      LatinCell& e = table[k];
      if (Shape(run, First(&e)) != '.' || inkAt(k)) continue;
      if (c == '=' || e.score != 1) {
        const LatinCutPath* p = Latin_CutAt(W, leftBounds[k]);  // none at the left edge
        // The distance from P's left side to the cut's furthest left end. A recorded period 20
        // wide agrees with reaches of 17 to 23, and if it is also flat enough it is taken as part
        // of the sign and scored behind P.
        const int reach = p != nullptr ? p->maxLeftEnd - P->box.left + 1 : 0;
        if (p != nullptr && p->minRightStart < p->maxLeftEnd && 5 * Width(&e) < 6 * reach &&
            5 * reach < 6 * Width(&e) && 3 * InkHeight(&e) < 2 * Width(&e))
          e.score = static_cast<int16_t>(P->score + 1);
        else if (c == '=')
          P->score = 200;
      }
      if (c != '=' && e.score == 1) e.score = static_cast<int16_t>(P->score + 1);
    }
  }
  // 10: a bar over recorded periods and 't's.
  if (Shape(run, c) == 'l' && P->score < 40)
    for (int k = 0; k < count; ++k) {
      LatinCell& e = table[k];
      if (First(&e) == '.' && e.score == 1 && inkAt(k)) e.score = static_cast<int16_t>(P->score + 1);
      // The halved score is held at no more than one point better than the bar: with the bar at
      // 30, a 't' at 50 becomes 29, not 25.
      if (First(&e) == 't') e.score = static_cast<int16_t>(std::max(e.score / 2, P->score - 1));
    }
  // 11: a quote as tall as half the cell.
  if (c == '"' && (a >= 0 || b < n) && InkHeight(W) < 2 * InkHeight(P)) P->score = 200;
  return r;
}
