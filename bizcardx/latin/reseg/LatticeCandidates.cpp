/*
 * Fills the segmentation lattice of a word cell with readings. For a start cut, the span is
 * extended to one end cut after another; the piece is cut out, recognised and stored in P[i][j],
 * with its variant without merged marks in P[j][i]. When a row is complete its readings are
 * scored, and good ones flag their end cut as reachable, which opens it as a start for a later
 * row; then inner cuts that a good wide reading makes needless are rejected. Rows must therefore
 * run from left to right. Line metrics and letter families in the run are changed for a while and
 * put back.
 */
#include "reseg/LatticeCandidates.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

#include "CellComponents.h"
#include "CellRecognition.h"
#include "Components.h"
#include "CutPaths.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "ShapeTests.h"
#include "reseg/CutCandidates.h"
#include "split/PieceTests.h"
#include "split/SplitterRules.h"

namespace {

// Marks a reading without a score of its own; Rescore then starts from its first distance and
// doubles the result.
constexpr int16_t kUnscored = 10000;

int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
int CellHeight(const LatinCell* W) { return W->box.bottom - W->box.top + 1; }
uint16_t First(const LatinCell* c) { return c->codes[0]; }
// A cut number out of range counts as a cut without flags.
uint32_t CutFlags(const LatinCell* W, int b) {
  const LatinCutPath* path = Latin_CutAt(W, b);
  return path != nullptr ? path->flags : 0;
}
// The cut path at b, for writing its flags.
LatinCutPath* MutableCut(LatinCell* W, int b) {
  return b >= 0 && b < Latin_CutCount(W) ? (*W->cutPaths)[static_cast<size_t>(b)].get() : nullptr;
}
bool IsEnd(const LatinCell* W, int b) { return b <= 0 || b >= Latin_CutCount(W) - 1; }
// An inner cut without the seam flag.
bool InkCut(const LatinCell* W, int b) { return !IsEnd(W, b) && LatinCell_IsInkCut(W, b) != 0; }
// With minRightStart 12 and maxLeftEnd 11 the path is straight and CutWidth gives 0; a bent path
// gives 2 or more.
bool Straight(const LatinCutPath* p) { return p->minRightStart >= p->maxLeftEnd; }
int CutLength(const LatinCutPath* p) { return p->lowerRow - p->upperRow + 1; }
int CutWidth(const LatinCutPath* p) { return p->maxLeftEnd - p->minRightStart + 1; }
bool Composite(uint16_t c) { return c < 20 || (c >= 26 && c <= 30); }
bool AsciiAlnum(uint16_t c) { return c < 128 && std::isalnum(c) != 0; }
// Clamps instead of wrapping, so a very bad score cannot turn into a negative, good one.
int16_t Saturate(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// A cell holding only a result: its membership is freed on the way out.
struct ResultCell {
  LatinCell cell;
  ResultCell() { LatinCell_Init(&cell); }
  ~ResultCell() { LatinCell_Release(&cell); }
  ResultCell(const ResultCell&) = delete;
  ResultCell& operator=(const ResultCell&) = delete;
};

void ClearResult(LatinCell* r) {
  LatinCell_Release(r);
  LatinCell_Init(r);
}

void CopyInto(LatinRunContext& run, const LatinCell* source, LatinCell* target) {
  ClearResult(target);
  LatinCell_CopyResult(run, source, target);
}

// Sets a dash reading outright, with score -1 and distance 2. With collect, nearby components are
// gathered and the enlarged piece is recognised, since the bar may belong to a larger sign such as
// '='.
void MakeDash(LatinRunContext& run, LatinCell* p, int s, LatinCell* W, int e, bool collect) {
  p->codes[0] = '-';
  p->score = -1;
  p->distances[0] = 2;
  p->candidateCount = 1;
  LatinCell_SetCutFlags(s, W, e, p);
  if (!collect) return;
  // Saved first because recognise overwrites the reading in p.
  ResultCell dash;
  LatinCell_CopyResult(run, p, &dash.cell);
  if (LatinCell_CollectComponents(run, p, 1) <= 0) return;
  p->hasMarks = 1;
  Latin_SplitterRules().recognise(run, p, 1, 1);
  LatinCell_SetCutFlags(s, W, e, p);
  const LatinComponentList* list = run.pass.wordComponents;
  const LatinComponent* first = nullptr;
  if (!p->membership.empty() && list != nullptr && p->membership[0] >= 0 &&
      p->membership[0] < Latin_Size(*list))
    first = (*list)[static_cast<size_t>(p->membership[0])].get();
  const int w = Width(p);
  // A '=' stands without comparison when its first component is about as wide as the piece: for
  // width 40, from 31 to 49 columns.
  if (First(p) == '=' && first != nullptr && 4 * std::abs(Latin_ComponentWidth(first) - w) < w) return;
  Latin_KeepBetterResult(p, &dash.cell);
}

// Last attempt for a piece without an accepted reading. A small piece between two cuts that are
// not ink cuts is recognised again with other settings; a piece that still has candidates loses
// them, so that scoring later turns it into '~'. The score ends as kUnscored on every branch,
// which makes Rescore work from the distances.
void Unreadable(LatinRunContext& run, LatinCell* p, int s, LatinCell* W, int e, int w, int h) {
  const int Hc = CellHeight(W);
  LatinZoneGuess& m = run.lineMetrics;
  if (p->candidateCount == 0 && !InkCut(W, s) && !InkCut(W, e) && std::min(w, h) < Hc / 2) {
    Latin_SplitterRules().recognise(run, p, 0, 1);
  } else if (run.pass.wordCaseStyle == 0x20 && p->candidateCount == 0 && (m.seen & 2) != 0 && (m.seen & 0x14) == 0) {
    const LatinZoneGuess saved = m;
    m.upperLine = m.meanLine;
    m.meanLine += (m.baseLine - m.meanLine) / 3;
    m.seen = 1;
    Latin_SplitterRules().recognise(run, p, 1, 1);
    m = saved;
    const uint16_t c = First(p);
    // Under the shifted lines just capitals and the look-alikes 'l', '1' and '0' are believed.
    if (p->candidateCount > 0 && ((c >= 'A' && c <= 'Z') || c == 'l' || c == '1' || c == '0'))
      p->attributes[0] |= 8;
    else
      p->candidateCount = 0;
  } else {
    p->candidateCount = 0;
  }
  p->score = kUnscored;
}

// Tells whether cut j ends the piece at practically the same place as prevEnd, so that the reading
// of prev can be reused. The columns of both cuts must agree within an eighth of the width of
// prev, 5 columns for 40; then the sliver between the cuts must be dot sized, or low while the
// cuts have similar lengths.
bool DuplicateEnd(LatinRunContext& run, LatinCell* W, uint8_t* image, const LatinCell* prev, int prevEnd, int j) {
  const LatinCutPath* cj = Latin_CutAt(W, j);
  const LatinCutPath* cp = Latin_CutAt(W, prevEnd);
  if (cj == nullptr || cp == nullptr) return false;
  const int w8 = Width(prev) / 8;
  if (std::abs(cj->maxLeftEnd - cp->maxLeftEnd) > w8 || std::abs(cj->minRightStart - cp->minRightStart) > w8 ||
      std::abs(cj->maxLeftEnd - cp->minRightStart) > w8)
    return false;
  const int lj = CutLength(cj), lp = CutLength(cp);
  const int lo = std::min(lj, lp), hi = std::max(lj, lp);
  // Lengths 25 and 29 are alike (145 < 150), 25 and 30 are not.
  const bool alike = 5 * hi < 6 * lo;
  const LatinCellPtr sliver(LatinCell_CutBetweenPaths(run, W, image, prevEnd, j));
  if (sliver == nullptr) return alike;
  return Latin_IsDotSized(run, sliver.get()) != 0 || (5 * InkHeight(sliver.get()) < 6 * lo && alike);
}

// A limit H1 or H2 of 0 switches its test off. Without them a piece 30 rows high is too wide from
// 60 columns on, provided the cell is lower than 60 rows.
bool TooWide(const LatinCell* p, int Hc, int H1, int H2) {
  const int h = InkHeight(p), w = Width(p);
  return (w >= 2 * h && 2 * h > Hc) || (H1 > 0 && 6 * h > 5 * H1 && 2 * w >= 3 * H1) ||
         (H2 > 0 && 4 * h < 5 * H2 && 2 * h > H2 && w >= 2 * H2);
}

// True when both counters of a measured 'm' lie inside this span, so that extending the piece by
// another cut does not record the same letter twice.
bool MCovered(const LatinMList* mList, const LatinCell* p) {
  for (const LatinMCounters& r : mList->records)
    if (r.counters[0].left >= p->box.left && r.counters[1].right <= p->box.right) return true;
  return false;
}

// The candidate's score from its distances (64-bit, stored saturated).
void Rescore(LatinRunContext& run, LatinLattice* work, LatinCell* W, LatinCell* cand, bool main, int i, int j) {
  // The clamp keeps the loops within 10 entries and lets an empty candidate count as one.
  const int c = std::clamp<int>(cand->candidateCount, 1, 10);
  int bit0 = 0;
  for (int x = 0; x < c; ++x) bit0 += cand->attributes[x] & 1;
  const bool majority = 2 * bit0 > c;
  // The family table is shared by the run. The merges below make look-alikes count as one family
  // for this candidate and are undone at the end, so a return added in between would leave them in
  // force for later cells.
  const uint8_t keep[5] = {run.shapeFamily['"'], run.shapeFamily['n'], run.shapeFamily['j'], run.shapeFamily['k'],
                           run.shapeFamily['d']};
  if (majority) {
    run.shapeFamily['"'] = run.shapeFamily['n'] = run.shapeFamily['u'];
    run.shapeFamily['j'] = run.shapeFamily['i'];
    run.shapeFamily['k'] = run.shapeFamily['h'];
  }
  const uint16_t code = First(cand);
  if (Composite(code)) run.shapeFamily['d'] = run.shapeFamily[0];

  const int64_t d0 = cand->distances[0];
  int64_t score = cand->score == kUnscored ? d0 : cand->score;
  const bool doubled = cand->score == kUnscored;
  const uint16_t fam0 = Latin_FamilyOf(run, code);
  // k becomes the index of the first candidate from another family, the real rival; the leading
  // candidates before it support the first one.
  int k = c;
  for (int x = 1; x < c; ++x) {
    if (Latin_FamilyOf(run, cand->codes[x]) == fam0) continue;
    if (fam0 == Latin_FamilyOf(run, 'u') && majority && cand->codes[x] == 'a') continue;
    k = x;
    break;
  }
  // Without a rival the last distance plus 10 stands in. The lower bound of 50 also keeps the
  // division below from meeting zero.
  const int64_t d2 = std::clamp<int64_t>(k < c ? cand->distances[k] : cand->distances[c - 1] + 10, 50, 300);
  // More agreeing candidates shrink the average: 60 alone gives 60, 60 and 68 give 128 / 4 = 32,
  // and 60, 68 and 76 give 204 / 12 = 17.
  const int64_t avg = k == 1   ? d0
                      : k == 2 ? (d0 + cand->distances[1]) / 4
                               : (d0 + cand->distances[1] + cand->distances[2]) / 12;
  // Can lower the score but not raise it, and by no more than half. With distances 60 and 68, a
  // rival at 120 and no own score: 360000 / 14400 = 25, plus 32 is 57, which replaces 60 and is
  // doubled to 114 at the end.
  const int64_t s = std::max(d0 * d0 * 100 / (d2 * d2) + avg, score / 2);
  if (s < score) score = s;
  if (d0 > 150) score += (d0 - 150) / 2;
  if (((code >= 192 && code <= 255) || Composite(code)) && avg < score) score = avg;

  if (Latin_ClassOf(Latin_HasMark, code) != 0 && score < 201) {
    if (cand->hasMarks == 0 && main && j > i + 1) {
      // Looks for a split of the span into two stored pieces, one wholly above the other and
      // ending above the middle of the ink: that upper piece counts as the letter's mark. Splits
      // with an empty cell are passed over.
      const int mid = cand->box.top + (cand->firstInkRow + cand->lastInkRow) / 2;
      for (int m = i + 1; m < j && cand->hasMarks == 0; ++m) {
        const LatinCell* a = work->P[i][m].get();
        const LatinCell* b = work->P[m][j].get();
        if (a == nullptr || b == nullptr) continue;
        const int aTop = a->box.top + a->firstInkRow, aBottom = a->box.top + a->lastInkRow;
        const int bTop = b->box.top + b->firstInkRow, bBottom = b->box.top + b->lastInkRow;
        if (aBottom < bTop ? aBottom < mid : (bBottom < aTop && bBottom < mid)) cand->hasMarks = 1;
      }
    }
    // A letter that should carry a mark and has one is favoured: 10 columns by 25 rows halves the
    // score, a wider shape takes a quarter off.
    if (cand->hasMarks != 0) score = 2 * Width(cand) < InkHeight(cand) ? score / 2 : 3 * score / 4;
  }

  const LatinZoneGuess& lm = run.lineMetrics;
  const int h = InkHeight(cand);
  if (j == i + 1 && Latin_FamilyOf(run, code) == Latin_FamilyOf(run, 'l') && lm.baseLine != -2 && lm.upperLine != -2 &&
      9 * (lm.baseLine - lm.upperLine) + 9 <= 10 * h) {
    const int inkBottom = cand->box.top + cand->lastInkRow - W->box.top;
    bool longCut = false;
    for (int b : {i, j}) {
      const LatinCutPath* p = Latin_CutAt(W, b);
      if (p == nullptr || !InkCut(W, b)) continue;
      // For 24 ink rows, a cut of 3 rows or more is long, and so is one ending over 7 rows above
      // the bottom of the ink. A long cut costs the stroke its bonus unless it is taller than four
      // times its width.
      if (CutLength(p) >= (h + 7) / 8 || inkBottom - p->lowerRow > (h + 7) / 4) longCut = true;
    }
    if (!(longCut && h <= 4 * Width(cand))) score /= 2;
  }
  if (doubled) score *= 2;
  cand->score = Saturate(score);
  run.shapeFamily['"'] = keep[0];
  run.shapeFamily['n'] = keep[1];
  run.shapeFamily['j'] = keep[2];
  run.shapeFamily['k'] = keep[3];
  run.shapeFamily['d'] = keep[4];
}

// Background runs bounded by ink on one row: A and B, the two kept.
struct Run {
  int a, b;
  int width() const { return b - a + 1; }
};

bool Ink(const LatinCell* p, int row, int col) { return p->bitmap[row * p->rowWidth + col] != 0; }

}  // namespace

// Fills the rows in ascending order of start cut. A continue skips one end cut, while a break
// gives up the wider spans of the row as well. strips is indexed by cut number and needs an entry
// for the cuts used, at most 100. Cells already in the lattice are kept.
void Latin_BuildLattice(LatinRunContext& run, LatinLattice* work, LatinMList* mList, int T, int H1, int H2, int w0,
                        uint8_t* image, LatinCell* W, const LatinBox* strips) {
  const int n = std::min(Latin_CutCount(W), kLatticeCuts);
  const int Hc = CellHeight(W);
  ResultCell plain;
  for (int i = 0; i + 1 < n; ++i) {
    const uint32_t fi = CutFlags(W, i);
    // Cut 0 needs no reachable flag; a later start needs one, set by the scoring of an earlier
    // row.
    if ((fi & kCutRejected) != 0 || (i > 0 && (fi & kCutReachable) == 0)) continue;
    LatinCell* prev = nullptr;
    int prevEnd = -1;
    int jLast = i;
    for (int j = i + 1; j < n; ++j) {
      const uint32_t fj = CutFlags(W, j);
      // No span may run into a kept character: the boundary is noted in F and the row ends before
      // a piece is cut to it.
      if ((fj & kCutBeforeKeptChar) != 0) {
        work->F[j] |= kCutBeforeKeptChar;
        break;
      }
      jLast = j;
      if (work->P[i][j] != nullptr || (fj & kCutRejected) != 0) continue;
      // The score here is still the recogniser's, as Rescore runs after the row. An unscored
      // reading, at 10000, is thus never copied.
      const bool dup = prev != nullptr && prev->score <= 50 && DuplicateEnd(run, W, image, prev, prevEnd, j);
      LatinCellPtr owned(LatinCell_CutBetweenPaths(run, W, image, i, j));
      LatinCell* piece = owned.get();
      if (piece == nullptr) continue;
      if (dup) {
        LatinCell_CopyResult(run, prev, piece);
        work->P[i][j] = std::move(owned);
        work->N[i][j] = 1;
        if (const LatinCell* prevVariant = work->P[prevEnd][i].get(); prevVariant != nullptr) {
          if (LatinCellPtr variant(LatinCell_CutBetweenPaths(run, W, image, i, j)); variant != nullptr) {
            LatinCell_CopyResult(run, prevVariant, variant.get());
            work->P[j][i] = std::move(variant);
            work->N[j][i] = 1;
          }
        }
        // prev stays at the piece that was really recognised, so a series of close cuts is
        // compared with that one and cannot drift.
        continue;
      }
      const LatinBox& strip = strips[j];
      if (j + 1 < n && (fj & kCutSeam) == 0 && !InkCut(W, j) && strip.top >= 0 &&
          strip.right - strip.left + 1 <= Width(piece) / 8 && strip.bottom - strip.top + 1 <= Width(piece) / 8)
        continue;
      if (TooWide(piece, Hc, H1, H2)) break;
      if (!IsEnd(W, j) && (fj & kCutSeam) == 0 && Latin_IsSmallLowMark(W, j, piece) != 0) continue;
      // The plain cell is shared by the whole table, so a reading left from another span must go
      // first.
      ClearResult(&plain.cell);
      Latin_RecogniseLatticeCell(run, piece, i, W, &plain.cell, j, strips);
      // Tested before the piece is stored, so the one that triggers the stop is discarded.
      if (Latin_StopExtension(prev, piece, T, w0, W, prevEnd) != 0) break;
      work->P[i][j] = std::move(owned);
      work->N[i][j] = 1;
      if (First(piece) == 'm' && !MCovered(mList, piece))
        if (const std::optional<LatinMCounters> record = Latin_MeasureMCounters(piece))
          mList->records.push_back(*record);
      // The same span also gets a reading without its marks, so that both can compete. If there is
      // no plain reading and the piece is too large or touches an ink cut, the variant stays
      // without candidates and is scored as '~'.
      if (piece->hasMarks != 0) {
        if (LatinCellPtr variant(LatinCell_CutBetweenPaths(run, W, image, i, j)); variant != nullptr) {
          if (plain.cell.candidateCount >= 1)
            LatinCell_MoveResult(variant.get(), &plain.cell);
          else if (!InkCut(W, i) && !InkCut(W, j) && std::min(Width(variant.get()), InkHeight(variant.get())) < Hc / 2)
            Latin_SplitterRules().recognise(run, variant.get(), 0, 1);
          work->P[j][i] = std::move(variant);
          work->N[j][i] = 1;
        }
      }
      prev = piece;
      prevEnd = j;
      // The piece ending at a kept character is stored, but nothing longer may cross that
      // character.
      if ((fj & kCutAfterKeptChar) != 0) {
        work->F[j] |= kCutAfterKeptChar;
        break;
      }
    }
    // Scoring comes first because dropping compares the final scores with T, and both must be done
    // before the next start looks at the cut flags.
    Latin_ScoreLatticeCells(run, work, W, i, jLast, T);
    Latin_DropInnerCuts(run, work, W, T, i, jLast);
  }
}

// Tries the cheap shapes first, dots and then dashes, and runs the full recogniser if none fits.
// On those early returns plainReading is left untouched, so the caller must pass it empty.
void Latin_RecogniseLatticeCell(LatinRunContext& run, LatinCell* p, int s, LatinCell* W, LatinCell* plainReading, int e,
                                const LatinBox* strips) {
  const int Z = run.pass.wordBottomRow - run.pass.wordTopRow + 1;
  const int h = InkHeight(p), w = Width(p), Hc = CellHeight(W);
  const bool inkS = InkCut(W, s), inkE = InkCut(W, e);
  const uint32_t fs = CutFlags(W, s), fe = CutFlags(W, e);
  const auto stripSpan = [&](int g) { return strips[g].bottom - strips[g].top; };
  if (Latin_IsDotSized(run, p) != 0) {
    const int r = Latin_ClassifySmallMark(run, s, e, &W->box, W, p);
    LatinCell_SetCutFlags(s, W, e, p);
    p->score = -1;
    // Any result but 4 is final with score -1; for 4 the fallback overwrites that score.
    if (r != 4) return;
    Unreadable(run, p, s, W, e, w, h);
    return;
  }
  // In a word 40 rows high a bar may have 10 rows, in one of 20 rows 6, and it must be at least
  // twice as wide as high. Between two ink cuts it is more likely a slice of a letter.
  if (h <= std::max(6, Z / 4) && 2 * h <= w && !(inkS && inkE)) {
    MakeDash(run, p, s, W, e, !inkS);
    return;
  }
  if (2 * h <= w && s > 0 && (fs & kCutBarStart) != 0 && (!inkE || (!IsEnd(W, e) && (fe & kCutBarEnd) != 0)) &&
      h < stripSpan(s) + 4) {
    MakeDash(run, p, s, W, e, !inkS);
    return;
  }
  if (2 * h <= w && (IsEnd(W, s) || (fs & (kCutSeam | kCutBarStart)) != 0) && !IsEnd(W, e) &&
      (fe & kCutBarEnd) != 0 && h < stripSpan(e) + 4) {
    MakeDash(run, p, s, W, e, !inkS);
    return;
  }
  Latin_SplitterRules().recognise(run, p, 1, 1);
  LatinCell_SetCutFlags(s, W, e, p);
  Latin_ResolveTF(p, s, e, W);
  {
    ResultCell before;
    Latin_RetryWithMarks(run, &before.cell, W, s, e, p);
    CopyInto(run, &before.cell, plainReading);
  }
  // Accents are tried just when the first retry merged no marks; their plain reading then replaces
  // the one copied above.
  if (p->hasMarks == 0) {
    ResultCell before;
    Latin_AttachLanguageAccents(run, &before.cell, W, s, e, p);
    CopyInto(run, &before.cell, plainReading);
  }
  Latin_DotlessIRepair(W, s, p);
  bool unreadable = false;
  if (First(p) == '.' && LatinCell_LeansRight(p) == 1) {
    p->codes[0] = ',';
  } else if (First(p) == 'l' && !IsEnd(W, s) && (fs & kCutSeam) == 0) {
    // The cut exists here, since s is neither end of the list. An 'l' beside a cut nearly as tall
    // as itself is probably a slice of a larger letter: with ink rows 5 to 34 the cut's rows must
    // differ by more than 26.
    const LatinCutPath* cs = Latin_CutAt(W, s);
    unreadable = cs->lowerRow - cs->upperRow > (p->lastInkRow - p->firstInkRow) - 3 && cs->inkCounters[0] > Hc / 4;
  }
  if (unreadable || p->score == kUnscored) Unreadable(run, p, s, W, e, w, h);
}

// Returns 1 when the previous reading L is so much better than the extended p that wider spans are
// pointless. Losing the marks of a letter that needs them, at a worse score, is enough by itself.
int Latin_StopExtension(const LatinCell* L, const LatinCell* p, int T, int w0, const LatinCell* W, int lastEndCut) {
  if (L == nullptr || p == nullptr) return 0;
  const uint16_t c = First(L);
  if (L->hasMarks != 0 && p->hasMarks == 0 && Latin_ClassOf(Latin_HasMark, c) != 0 && (L->attributes[0] & 1) == 0 &&
      L->score < p->score)
    return 1;
  // With T = 100, L must score below 100 and p above 200.
  if (L->score >= T || p->score <= 2 * T) return 0;
  // A previous piece that ended at an ink cut, is narrow or is no ASCII letter or digit stops the
  // row just when its code is 20 to 25 and it is wider than 2 * w0.
  if (InkCut(W, lastEndCut) || Width(L) <= w0 || !AsciiAlnum(c))
    return Width(L) <= 2 * w0 || c < 20 || c > 25 ? 0 : 1;
  // These characters can be the left part of a wider one, as 'n' of 'm' or 'V' of 'W', so the row
  // goes on.
  return c < 128 && std::strchr("1CIJLNTVcfilnrtuvz", c) != nullptr ? 0 : 1;
}

// Scores the finished row, the main reading before its variant, copies the scores into C and flags
// the end cuts from which later rows may start.
void Latin_ScoreLatticeCells(LatinRunContext& run, LatinLattice* work, LatinCell* W, int i, int lastEnd, int T) {
  for (int j = i + 1; j <= lastEnd && j < kLatticeCuts; ++j) {
    for (int v = 0; v < 2; ++v) {
      const int r = v == 0 ? i : j, col = v == 0 ? j : i;
      LatinCell* cand = work->P[r][col].get();
      if (cand == nullptr) continue;
      // Scoring the same cell twice would apply its discounts twice.
      const bool done = work->C[r][col] != -2 || cand->score == -2;
      // A span nobody could read still gets an entry, '~' at a cost of 1000.
      if (cand->candidateCount == 0) {
        cand->codes[0] = '~';
        cand->score = 1000;
        cand->distances[0] = 1000;
        cand->candidateCount = 1;
      } else if (!done) {
        Rescore(run, work, W, cand, v == 0, i, j);
      }
      work->C[r][col] = cand->score;
      // With T = 100 a letter opens the cut up to 100, a code with a punctuation position up to
      // 200.
      if (cand->score != -2 &&
          (cand->score <= T || (Latin_ClassOf(Latin_PunctPosition, First(cand)) != 0 && cand->score <= 2 * T)))
        if (auto* path = MutableCut(W, j); path != nullptr) path->flags |= kCutReachable;
    }
  }
}

// When span i to j reads better than T, cuts inside it that look like mistakes are rejected. The
// row building then uses them neither as start nor as end.
void Latin_DropInnerCuts(LatinRunContext& run, LatinLattice* work, LatinCell* W, int T, int i, int lastEnd) {
  for (int j = std::min(lastEnd, kLatticeCuts - 1); j > i; --j) {
    const LatinCell* Wc = work->P[i][j].get();
    const LatinCutPath* cj = Latin_CutAt(W, j);
    if (Wc == nullptr || cj == nullptr || Wc->score >= T) continue;
    const uint16_t w = First(Wc);
    const bool plainW = (Wc->attributes[0] & 1) == 0;
    for (int m = j - 1; m > i; --m) {
      const LatinCell* V = work->P[i][m].get();
      auto* cm = MutableCut(W, m);
      if (V == nullptr || cm == nullptr) continue;
      const uint16_t v = First(V);
      const bool bent = !Straight(cm);
      // A cut goes when j lies at most one column further right, is narrower and has no more than
      // twice its ink count, or when the inner reading is a typical fragment of the outer one,
      // such as 'v' in 'w'. In that last case the fragment must reach below the cut's top by over
      // a quarter of its height, more than 6 rows of 24.
      const bool drop =
          (plainW && cj->maxLeftEnd - cm->maxLeftEnd < 2 && CutWidth(cj) < CutWidth(cm) &&
           cj->inkCounters[0] <= 2 * cm->inkCounters[0]) ||
          (v == 'j' && w == 'i') || (w == 'f' && (bent || v == 'f')) || (w == 't' && bent && plainW) ||
          (Latin_FamilyOf(run, w) == Latin_FamilyOf(run, 'w') && Latin_FamilyOf(run, v) == Latin_FamilyOf(run, 'v') &&
           (cm->flags & kCutSeam) == 0 && 4 * (V->box.top + V->lastInkRow - W->box.top - cm->upperRow) > InkHeight(V));
      if (drop) cm->flags |= kCutRejected;
    }
  }
}

// Finds the two openings of an 'm' as background gaps on the middle ink row and grows them up and
// down. Gives nothing when there is no bitmap or ink, when fewer than two gaps lie between the
// outer strokes, or when the openings are too uneven.
std::optional<LatinMCounters> Latin_MeasureMCounters(const LatinCell* p) {
  if (p->bitmap == nullptr || p->firstInkRow < 0) return std::nullopt;
  const int r = (p->firstInkRow + p->lastInkRow) / 2, w = std::min<int>(Width(p), p->rowWidth);
  int first = 0, last = w - 1;
  while (first < w && !Ink(p, r, first)) ++first;
  while (last > first && !Ink(p, r, last)) --last;
  Run runs[2];
  int kept = 0;
  for (int c = first + 1; c < last; ++c) {
    if (Ink(p, r, c)) continue;
    Run gap{c, c};
    while (gap.b + 1 < last && !Ink(p, r, gap.b + 1)) ++gap.b;
    c = gap.b;
    // A further gap comes in when it is wider than the first one kept: widths 3, 8, 5 end as 8, 5.
    // The pair stays in left-to-right order, which MCovered relies on.
    if (kept < 2) {
      runs[kept++] = gap;
    } else if (runs[0].width() < gap.width()) {
      if (runs[0].width() < runs[1].width()) runs[0] = runs[1];
      runs[1] = gap;
    }
  }
  if (kept < 2) return std::nullopt;
  LatinMCounters record{};
  record.box = p->box;
  for (int k = 0; k < 2; ++k) Latin_GrowCounter(&record, p, k, runs[k].a, runs[k].b, r);
  const int h0 = record.counters[0].bottom - record.counters[0].top + 1;
  const int h1 = record.counters[1].bottom - record.counters[1].top + 1;
  const int lo = std::min(h0, h1), hi = std::max(h0, h1);
  // Heights 30 and 20 are rejected when the bottoms lie 5 rows apart (30 <= 30) but accepted at 4.
  if (5 * hi > 6 * lo && hi <= 5 * std::abs(record.counters[1].bottom - record.counters[0].bottom) + 5)
    return std::nullopt;
  return record;
}

// Follows the opening row by row from its gap on the middle row, first down and then up, adding to
// its box and area. Rows stay relative to the piece, while columns are moved to the word cell at
// the end.
void Latin_GrowCounter(LatinMCounters* record, const LatinCell* p, int k, int left, int right, int row) {
  const int w = std::min<int>(Width(p), p->rowWidth);
  LatinBox box{static_cast<int16_t>(left), static_cast<int16_t>(row), static_cast<int16_t>(right),
               static_cast<int16_t>(row)};
  int64_t area = right - left + 1;
  const int start = right - left + 1;
  for (int step : {1, -1}) {
    // Both directions start again from the middle gap, whose own row is already in the area.
    int a = left, b = right;
    for (int y = row + step; y >= p->firstInkRow && y <= p->lastInkRow; y += step) {
      // An edge on background moves outwards to the next ink, an edge on ink moves inwards past
      // it.
      if (!Ink(p, y, a)) {
        while (a > 0 && !Ink(p, y, a - 1)) --a;
      } else {
        while (a <= b && Ink(p, y, a)) ++a;
      }
      if (a <= b) {
        if (!Ink(p, y, b)) {
          while (b + 1 < w && !Ink(p, y, b + 1)) ++b;
        } else {
          while (b >= a && Ink(p, y, b)) --b;
        }
      }
      // Stops when the opening has closed or exceeds one and a half times its first width: from 10
      // columns, 15 go on and 16 stop. The check precedes the sums, so the failing row is not
      // counted.
      if (b < a || 2 * (b - a + 1) > 3 * start) break;
      area += b - a + 1;
      box.left = static_cast<int16_t>(std::min<int>(box.left, a));
      box.right = static_cast<int16_t>(std::max<int>(box.right, b));
      (step > 0 ? box.bottom : box.top) = static_cast<int16_t>(y);
    }
  }
  box.left = static_cast<int16_t>(box.left + p->box.left);
  box.right = static_cast<int16_t>(box.right + p->box.left);
  record->counters[k] = box;
  record->areas[k] = static_cast<int32_t>(std::min<int64_t>(area, INT32_MAX));
}

// Swaps 't' and 'f' when the other is among the candidates and the balance of the right edge
// speaks for it. Just the codes change places; score and distances stay as they were.
void Latin_ResolveTF(LatinCell* p, int s, int e, const LatinCell* W) {
  const uint16_t c = First(p);
  if (c != 't' && c != 'f') return;
  // The edge shape is judged when both sides are word ends or seams, because a cut through ink
  // would have altered the outline.
  const auto clean = [&](int b) { return IsEnd(W, b) || (CutFlags(W, b) & kCutSeam) != 0; };
  if (!clean(s) || !clean(e)) return;
  const uint16_t other = c == 't' ? 'f' : 't';
  const int count = std::clamp<int>(p->candidateCount, 0, 10);
  for (int x = 1; x < count; ++x) {
    if (p->codes[x] != other) continue;
    const int balance = LatinCell_RightEdgeBalance(p);
    if ((c == 't' && balance == 2) || (c == 'f' && balance == 1)) std::swap(p->codes[0], p->codes[x]);
    return;
  }
}
