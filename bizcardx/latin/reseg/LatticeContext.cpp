/*
 * Weighs the candidates of a word's segmentation lattice against each other and rewrites their
 * scores, where a lower score is better and -2 means rejected. Latin_PruneLatticeByContext visits
 * the cut pairs from left to right and builds one CandidateRules per candidate, whose rules look
 * through LatticeView at pieces sharing a cut with it. A rule rejects its own candidate through
 * the cell's score and mostly changes a neighbour through the matrix C. Since the changes are made
 * in place, later rules and later candidates see them, so the order of rules and loops matters. A
 * last pass copies C back into the cells. Latin_IsRnCut supplies the verdict for 'm' against "rn".
 */
#include "reseg/LatticeContext.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "CellComponents.h"
#include "CutPaths.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "split/PieceTests.h"

namespace {

// Latin_IsRnCut refuses a cut that carries none of these flags, however short it is.
constexpr uint32_t kCutNotchKinds = kCutBothNotches | kCutUpperNotch | kCutLowerNotch;
// Tested only for dashes: a new dash whose inked cut carries this flag is rejected without looking
// at its neighbours.
constexpr uint32_t kCutInkEnd = 0x800;

// Ink rows count inclusively and share the word's row numbering, so rows of different pieces can
// be compared directly; smaller rows lie higher.
int InkHeight(const LatinCell* x) { return x->lastInkRow - x->firstInkRow + 1; }
int Width(const LatinCell* x) { return x->box.right - x->box.left + 1; }
int MidInk(const LatinCell* x) { return (x->firstInkRow + x->lastInkRow) / 2; }
uint16_t Code(const LatinCell* x) { return x->codes[0]; }
// Looks at the first reading only and accepts a null cell. The test against code 0 is needed
// because strchr also finds the terminating zero of the list.
bool Reads(const LatinCell* x, const char* codes) {
  return x != nullptr && x->candidateCount > 0 && Code(x) < 256 && std::strchr(codes, Code(x)) != nullptr &&
         Code(x) != 0;
}
bool Bit0(const LatinCell* x) { return (x->attributes[0] & 1) != 0; }
// Searches the lower-ranked readings too, but stops after ten even when candidateCount is larger.
bool HasCode(const LatinCell* x, uint16_t code) {
  for (int k = 0; k < std::min<int>(x->candidateCount, 10); ++k)
    if (x->codes[k] == code) return true;
  return false;
}
uint16_t Family(LatinRunContext& run, const LatinCell* x) { return Latin_FamilyOf(run, Code(x)); }
// Counts both end rows, so a cut through a single row of ink has length 1.
int CutLength(const LatinCutPath* p) { return p->lowerRow - p->upperRow + 1; }

// The lattice of one word: its candidates, their scores and the cuts
// between them.
struct LatticeView {
  LatinLattice* work;
  LatinCell* word;
  uint8_t* image;
  const LatinMList* mList;
  int last;
  int cutCount;

  // The first and last cut are the word's outer edges. Ink() asks this first, so a piece at the
  // word's edge never counts as cut through ink there.
  bool End(int b) const { return b <= 0 || b >= cutCount - 1; }
  const LatinCutPath* Cut(int b) const { return Latin_CutAt(word, b); }
  // Cut(b) is dereferenced unchecked, so b must be an existing cut of the word.
  bool Straight(int b) const { return (Cut(b)->flags & kCutSeam) != 0; }
  bool InnerBent(int b) const { return !End(b) && !Straight(b); }
  bool Ink(int b) const { return !End(b) && LatinCell_IsInkCut(word, b) != 0; }
  // Nonzero marks of every value count as new, including the -2 that MarkAfterLeftNeighbour tests
  // separately.
  bool New(int a, int b) const { return work->N[a][b] != 0; }
  // Borrowed pointer: the lattice keeps ownership, and an empty slot gives null. The rules pass
  // the smaller cut first, so the second slot of a pair, P[j][i], is judged itself but is not
  // consulted as a neighbour.
  LatinCell* At(int a, int b) const { return work->P[a][b].get(); }

  // Writes C but leaves cell->score alone, so several penalties do not compound: a cell with score
  // 60 goes to 120 and stays there when a second rule doubles it. For a rejected cell 2 * -2 is
  // below C's -2, and it stays rejected.
  void Penalise(int a, int b, const LatinCell* cell) const {
    work->C[a][b] = static_cast<int16_t>(std::min(32767, std::max<int>(work->C[a][b], 2 * cell->score)));
  }
  // Puts the candidate just behind a rival of score s: with s = 55 a candidate at 50 ends at 56.
  void RaiseAbove(int a, int b, int s) const {
    work->C[a][b] = static_cast<int16_t>(std::min(32767, std::max<int>(work->C[a][b], s + 1)));
  }
  // Makes a wide letter beat the better of its two parts: with parts 40 and 55 and the letter at
  // 50 it gets 39. Nothing happens when a part is rejected or the letter already leads; a part at
  // -1 is taken as 1, giving 0. The cell's score is lowered along with C, because the merge after
  // Apply takes the larger of the two and would undo a change to C alone.
  void Favour(int a, int b, LatinCell* cell, int s1, int s2) const {
    int s = std::min(s1, s2);
    if (s == -2 || s > cell->score) return;
    if (s == -1) s = 1;
    work->C[a][b] = static_cast<int16_t>(std::min<int>(work->C[a][b], s - 1));
    cell->score = work->C[a][b];
  }
  // Negative limits become 0, so the result cannot be mistaken for the -2 of a rejected candidate.
  // C and the cell's score are kept equal for the same reason as in Favour.
  void SetAtMost(int a, int b, LatinCell* cell, int v) const {
    work->C[a][b] = static_cast<int16_t>(std::min<int>(work->C[a][b], std::max(0, v)));
    cell->score = work->C[a][b];
  }
};

// Smallest distance of x's ink top to c's ink rows.
int TopDistance(const LatinCell* x, const LatinCell* c) {
  // Zero when x's top lies within c's rows; otherwise the distance to the nearer end. A top at row
  // 10 against rows 14 to 16 gives 4.
  if (x->firstInkRow >= c->firstInkRow && x->firstInkRow <= c->lastInkRow) return 0;
  return std::min(std::abs(c->firstInkRow - x->firstInkRow), std::abs(c->lastInkRow - x->firstInkRow));
}

const LatinMCounters* RecordWithin(const LatinMList* list, const LatinCell* m) {
  if (list == nullptr) return nullptr;
  // Only columns are compared, and the first record in list order that fits inside m wins.
  for (const LatinMCounters& r : list->records)
    if (r.box.left >= m->box.left && r.box.right <= m->box.right) return &r;
  return nullptr;
}

bool MarkShape(const LatinCell* c) { return Reads(c, ".,'"); }

// The rules for one candidate c between cuts i and j; each compares c
// with the candidates around it and adjusts their scores.
class CandidateRules {
 public:
  // Keeps references to the context and the view, so both must outlive the object. The ink state
  // of the two cuts is worked out once here because nearly every rule asks for it.
  CandidateRules(LatinRunContext& context, const LatticeView& view, LatinCell* cell, int from, int to, bool fresh)
      : run(context), lat(view), c(cell), i(from), j(to), cNew(fresh), inkI(view.Ink(from)), inkJ(view.Ink(to)) {}

  // The order matters: the first rule turns a grave accent into the apostrophe that MarkShape
  // knows, and the dash and colon rules test for a rejection made by an earlier one before they go
  // on.
  void Apply() {
    PunctuationBetweenInkCuts();
    PeriodUnderA();
    MarkBeforeRightNeighbour();
    MarkAfterLeftNeighbour();
    MarkUnderT();
    ColonSplitByInkCut();
    DashBetweenInkCuts();
    DashCutFromLetter();
    EqualsInsideF();
    StemsInsideT();
    ColonAboveMeanLine();
    CommaUnderSameLetter();
    UOpenAtRight();
    MAsNAndMarkedPiece();
    DottedIAgainstNU();
    RnAgainstM();
    StemOrJAgainstWideLetter();
    HAgainstIBarI();
    DottedIAgainstH();
  }

 private:
  // A grave accent reads as the apostrophe; a mark whose cuts both pass
  // through ink is no mark.
  void PunctuationBetweenInkCuts();
  // A period or comma under an 'a' is part of it.
  void PeriodUnderA();
  // A mark cut off the letter to its right: the top of an 'h' over 'n',
  // of a 'b' over 'o', of a 'J', or of a letter read the same with it.
  void MarkBeforeRightNeighbour();
  // A mark cut off the letter to its left: the arm of an F, f or r, the foot
  // of an L, the end of a t, or part of a letter read the same with it.
  void MarkAfterLeftNeighbour();
  // A mark under the bar of a 'T' counts against the 'T'.
  void MarkUnderT();
  // A colon whose blank middle row only comes from a cut through ink.
  void ColonSplitByInkCut();
  // A dash cut out of ink at both ends that is too short or too narrow.
  void DashBetweenInkCuts();
  // A dash cut from the letter beside it: the bar of a t, f, E, + or L.
  void DashCutFromLetter();
  // An equals sign that is the arms of an 'F'.
  void EqualsInsideF();
  // Stems cut out of a 't' at its inner bent cuts are penalised.
  void StemsInsideT();
  // A colon taller than the line's x-height or above its mean line.
  void ColonAboveMeanLine();
  // A comma under a letter that reads the same with it.
  void CommaUnderSameLetter();
  // A 'u' whose right cut ends high is doubted unless a tall narrow piece
  // or a 't' follows it.
  void UOpenAtRight();
  // An 'm' that is an 'n' beside a piece with marks is doubted.
  void MAsNAndMarkedPiece();
  // A dotted 'i' counts against an 'n' or 'u' read over it.
  void DottedIAgainstNU();
  // 'r' + 'n' against one 'm': the cut through the 'm' decides.
  void RnAgainstM();
  // A stem or a 'J' against the wide letter it makes with its left
  // neighbour: d against c + l, g against c + J, U against l + J, y
  // against a slanted J.
  void StemOrJAgainstWideLetter();
  // An 'H' against 'I' + '-' + 'I'.
  void HAgainstIBarI();
  // A dotted 'i' counts against an 'h' read over it and its left neighbour.
  void DottedIAgainstH();

  LatinRunContext& run;
  const LatticeView& lat;
  LatinCell* const c;
  const int i, j;         // the cuts c lies between
  const bool cNew;        // c's slot was made or accepted in this pass
  const bool inkI, inkJ;  // the cuts pass through ink
};

void CandidateRules::PunctuationBetweenInkCuts() {
  const uint16_t code = Code(c);
  // Dashes, underscores and slashes are exempt here; DashBetweenInkCuts holds the first two to a
  // milder test.
  const bool punct = Latin_ClassOf(Latin_Punctuation, code) != 0 && !Reads(c, "-_/");
  if (punct && code == '`') c->codes[0] = '\'';
  if (punct && c->score != -2 && inkI && inkJ) c->score = -2;
}

void CandidateRules::PeriodUnderA() {
  // With ink in neither cut the mark stands free, so only the readings of the pieces to its left
  // can show that it belongs to an 'a'.
  if (Reads(c, ".,") && !inkI && !inkJ)
    for (int k = 0; k < i; ++k) {
      LatinCell* left = lat.At(k, i);
      LatinCell* joined = lat.At(k, j);
      if (left == nullptr || joined == nullptr || left->candidateCount == 0 || !Reads(left, "a") || !Reads(joined, "a"))
        continue;
      // A combination is judged again only when at least one of its three pieces is new in this
      // pass; most rules below have the same test.
      if (!(cNew || lat.New(k, j) || lat.New(k, i))) continue;
      if (c->lastInkRow < left->lastInkRow && left->box.left - c->box.right < InkHeight(left) / 6) {
        // Rejecting the mark and doubling the bare 'a' leaves the joined 'a' as the cheaper way
        // through these cuts.
        c->score = -2;
        lat.Penalise(k, i, left);
      }
    }
}

void CandidateRules::MarkBeforeRightNeighbour() {
  // The left cut must be free of ink and the right one inked: the mark then hangs on the piece to
  // its right only.
  if (MarkShape(c) && !inkI && inkJ)
    for (int m = j + 1; m <= lat.last; ++m) {
      LatinCell* right = lat.At(j, m);
      if (right == nullptr) continue;
      bool rules = false;
      if (cNew) {
        // A new mark has to be large enough for its cut: a mark 6 rows high may be joined through
        // at most 3 rows of ink, and a new right neighbour may be at most 60 rows high. Otherwise
        // the mark is rejected and the reading rules are skipped for this neighbour.
        const bool fits = (!lat.New(j, m) || InkHeight(right) <= 10 * InkHeight(c)) &&
                          CutLength(lat.Cut(j)) <= std::max(1, InkHeight(c) / 2);
        if (!fits) c->score = -2;
        rules = fits;
      } else {
        // The size test was for new marks; an old one is looked at again only because a piece
        // beside or around it is new.
        rules = lat.New(j, m) || lat.New(i, m);
      }
      LatinCell* wide = lat.At(i, m);
      if (!rules || wide == nullptr) continue;
      if (((Reads(wide, "h") && Reads(right, "n")) || (Reads(wide, "b") && Reads(right, "o"))) && wide->score < 100 &&
          c->firstInkRow < right->firstInkRow) {
        c->score = -2;
      } else if (Reads(right, "J") && Reads(wide, "J") && wide->score < 100) {
        c->score = -2;
      } else if (right->score != -2 && Bit0(right) && Bit0(wide) && Code(right) == Code(wide) &&
                 c->lastInkRow < MidInk(right) &&
                 (right->firstInkRow <= c->firstInkRow || (Code(right) < 128 && std::islower(Code(right)) != 0))) {
        c->score = -2;
        // The letter read with its mark is placed one below the same letter without it, for
        // example 39 against 40. The wide piece has its own turn later in the loop, which is why
        // its cell score must be lowered too.
        lat.SetAtMost(i, m, wide, right->score - 1);
      }
    }
}

void CandidateRules::MarkAfterLeftNeighbour() {
  if (MarkShape(c) && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* left = lat.At(k, i);
      LatinCell* joined = lat.At(k, j);
      if (left == nullptr || !(lat.New(k, i) || lat.New(k, j) || cNew)) continue;
      // Same proportions as for the right neighbour, but here they apply to old marks as well, and
      // a failure ends the work on this neighbour.
      if (!(InkHeight(left) <= 10 * InkHeight(c) && CutLength(lat.Cut(i)) <= std::max(1, InkHeight(c) / 2))) {
        c->score = -2;
        continue;
      }
      // The mark must start below the letter's middle row and have a clean right cut. An 'r' must
      // in addition reach further right than the mark.
      if (!inkJ && (Reads(left, "Ff") || (Reads(left, "r") && c->box.right < left->box.right)) &&
          MidInk(left) < c->firstInkRow) {
        c->score = -2;
        if (cNew || lat.New(k, i)) lat.Penalise(k, i, left);
      } else if (joined != nullptr &&
                 ((Reads(joined, "L") && Reads(left, "Il1L")) || (Reads(joined, "n") && Reads(left, "r") && !inkJ))) {
        // Where 'r' and mark make an 'n' the mark goes too; where a stem and its foot make an 'L'
        // only the stem is doubled and the mark keeps its score.
        if (Reads(left, "r")) c->score = -2;
        lat.Penalise(k, i, left);
      } else if (Reads(c, ".") &&
                 ((Reads(left, "t") && (lat.work->N[k][i] != -2 || cNew)) ||
                  (joined != nullptr && Bit0(left) && Bit0(joined))) &&
                 c->lastInkRow <= left->lastInkRow && lat.Cut(i)->lowerRow <= left->lastInkRow) {
        // Reached when neither the dot nor the ink in the cut goes below the letter's last row, so
        // the dot is taken for the letter's own end. A 't' needs no joined candidate for this.
        c->score = -2;
        lat.Penalise(k, i, left);
      } else if (joined != nullptr && Reads(c, ".,") && Bit0(left) && Bit0(joined) &&
                 (Code(left) == Code(joined) || (Reads(left, "v") && Reads(joined, "u"))) &&
                 c->box.left < left->box.right) {
        // Here the mark starts left of the letter's right edge, so the two overlap in columns, and
        // adding the mark left the reading unchanged or turned a 'v' into a 'u'.
        c->score = -2;
        lat.Penalise(k, i, left);
      }
    }
}

void CandidateRules::MarkUnderT() {
  if (MarkShape(c) && cNew)
    for (int m = j + 1; m <= lat.last; ++m) {
      LatinCell* wide = lat.At(i, m);
      // The 'T' begins at the same cut as the mark and is doubled when it is less than 3.5 times
      // as high: with a mark of 10 rows, 34 rows are doubled and 35 are not.
      if (Reads(wide, "T") && 2 * InkHeight(wide) < 7 * InkHeight(c)) lat.Penalise(i, m, wide);
    }
}

void CandidateRules::ColonSplitByInkCut() {
  if (Reads(c, ":;") && cNew && (inkI || inkJ)) {
    const LatinCutPath* leftCut = lat.Cut(i);
    const LatinCutPath* rightCut = lat.Cut(j);
    const int width = lat.word->box.right - lat.word->box.left + 1;
    // Looks for the first row without ink between the two cuts, starting at the colon's top; that
    // row should be the gap between its dots.
    for (int r = std::max<int>(c->firstInkRow, 0);
         r <= c->lastInkRow && r < std::min(leftCut->rowCount, rightCut->rowCount); ++r) {
      // At the word's outer cuts the scan uses the word's edge instead of the path. The path
      // columns serve directly as bitmap columns, so they count from the word's left edge.
      const int from = i == 0 ? 0 : std::max<int>(leftCut->rightStart[r], 0);
      const int to =
          j == lat.cutCount - 1 ? width - 1 : std::min<int>({rightCut->leftEnd[r], width - 1, lat.word->rowWidth - 1});
      bool ink = false;
      for (int col = from; col <= to && !ink; ++col)
        ink = lat.word->bitmap[static_cast<std::ptrdiff_t>(r) * lat.word->rowWidth + col] != 0;
      if (ink) continue;
      const auto through = [&](const LatinCutPath* p) { return r > p->upperRow && r < p->lowerRow; };
      // When the blank row lies strictly inside the rows where a cut runs through ink, the cut
      // itself made the gap, and the colon is rejected.
      if (r < c->lastInkRow && ((inkI && through(leftCut)) || (inkJ && through(rightCut)))) c->score = -2;
      // The first blank row decides alone; later ones are not examined.
      break;
    }
  }
}

void CandidateRules::DashBetweenInkCuts() {
  // Rejects a dash less than 1.5 times as wide as high, so 5 by 4 fails and 6 by 4 passes, and
  // also one whose cuts lean together until less than half its width remains between them.
  if (Reads(c, "-_") && cNew && inkI && inkJ &&
      (2 * Width(c) < 3 * InkHeight(c) || lat.Cut(j)->minRightStart - lat.Cut(i)->maxLeftEnd < Width(c) / 2))
    c->score = -2;
}

void CandidateRules::DashCutFromLetter() {
  if (Reads(c, "-_") && c->score != -2) {
    // Each inked end is tested on its own; a dash with one free end is compared only with letters
    // on the other side.
    if (inkI) {
      if (cNew && (lat.Cut(i)->flags & kCutInkEnd) != 0) {
        c->score = -2;
      } else {
        for (int k = 0; k < i; ++k) {
          LatinCell* left = lat.At(k, i);
          LatinCell* joined = lat.At(k, j);
          if (left == nullptr || left->score >= 101 || !(lat.New(k, i) || lat.New(k, j) || cNew)) continue;
          const int d = TopDistance(left, c);
          // A new dash whose rows lie near the letter's top is taken for its bar: for a letter 40
          // rows high the distance must be below 4. Next to 't' or 'f' the height does not matter.
          if ((cNew && d < std::max(2, InkHeight(left) / 10)) || (Reads(left, "tf") && (cNew || lat.New(k, j)))) {
            c->score = -2;
          } else if (Reads(left, "E") && Reads(joined, "F")) {
            c->score = -2;
          }
          // The two tests that follow double the letter, not the dash, so that the joined reading
          // becomes the cheaper one.
          if (!cNew || joined == nullptr) continue;
          if (Reads(left, "+") && Reads(joined, "+") &&
              (joined->box.right - c->box.left > Width(c) / 4 || 2 * Width(c) <= Width(joined)))
            lat.Penalise(k, i, left);
          if (Reads(left, "L") && Reads(joined, "Il1") &&
              ((lat.Cut(i)->flags & kCutBarStart) != 0 || c->box.left < joined->box.right ||
               CutLength(lat.Cut(i)) + 1 < InkHeight(c)))
            lat.Penalise(k, i, left);
        }
      }
    }
    if (inkJ) {
      if (cNew && (lat.Cut(j)->flags & (kCutCornerEnd | kCutInkEnd)) != 0) {
        c->score = -2;
      } else {
        for (int m = j + 1; m <= lat.last; ++m) {
          LatinCell* wide = lat.At(i, m);
          // Wide pieces contain the dash as their left end. Scores of 101 and more are too poor to
          // count as evidence against it.
          if (wide == nullptr || wide->score >= 101 || !(lat.New(i, m) || cNew)) continue;
          const int d = TopDistance(wide, c);
          if ((cNew && d < std::max(2, InkHeight(wide) / 10)) || Reads(wide, "tf")) c->score = -2;
        }
      }
    }
  }
}

void CandidateRules::EqualsInsideF() {
  if (Reads(c, "=") && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* joined = lat.At(k, j);
      if (joined != nullptr && joined->score < 101 && lat.New(k, j) && Reads(joined, "Ff") &&
          TopDistance(joined, c) < std::max(2, InkHeight(joined) / 10))
        c->score = -2;
    }
}

void CandidateRules::StemsInsideT() {
  if (Reads(c, "t") && inkJ)
    for (int m = i + 1; m < j; ++m) {
      if (!lat.InnerBent(m)) continue;
      // Both halves of the 't' at this cut are doubled, each only if it is new, still valid and of
      // the 'l' family. Seams and the word's edges are skipped above, since real letters may meet
      // there.
      for (auto [a, b] : {std::pair{i, m}, std::pair{m, j}}) {
        LatinCell* stem = lat.At(a, b);
        if (stem != nullptr && Family(run, stem) == 'l' && stem->score != -2 && lat.work->C[a][b] != -2 &&
            lat.New(a, b))
          lat.Penalise(a, b, stem);
      }
    }
}

void CandidateRules::ColonAboveMeanLine() {
  if (Reads(c, ":") && cNew && c->score != -2) {
    const LatinZoneGuess& g = run.lineMetrics;
    // The height limit is the distance from the upper line to the baseline: with lines at 20 and
    // 50 a colon of 31 rows is doubled. A mean line of 0 counts as not set.
    if (g.baseLine - g.upperLine < InkHeight(c) || (g.meanLine != 0 && c->box.top < g.meanLine))
      c->score = static_cast<int16_t>(std::min(32767, 2 * c->score));
  }
}

void CandidateRules::CommaUnderSameLetter() {
  if (Reads(c, ",") && cNew && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* left = lat.At(k, i);
      LatinCell* joined = lat.At(k, j);
      if (left == nullptr || joined == nullptr || left->candidateCount == 0 || joined->candidateCount == 0 ||
          Code(left) != Code(joined))
        continue;
      // The joined letter may be up to 19 points worse than the letter alone and still claim the
      // comma: with 90 alone, 109 is enough and 110 is not.
      if ((lat.New(k, j) || lat.New(k, i)) && (joined->score < 100 || joined->score < left->score + 20)) c->score = -2;
    }
}

void CandidateRules::UOpenAtRight() {
  if (Reads(c, "u") && cNew && inkJ && lat.Cut(j)->lowerRow < MidInk(c)) {
    bool stopped = false;
    // Tries ever wider pieces to the right until one explains the high cut or becomes too wide to
    // be a single stem.
    for (int m = j + 1; m <= lat.last && !stopped; ++m) {
      const LatinCell* right = lat.At(j, m);
      int rightWidth = 0;
      if (right == nullptr) {
        // No candidate exists for this span, so the piece is cut out just to be measured; it is
        // freed at the end of the iteration and does not enter the lattice.
        const LatinCellPtr owned(LatinCell_CutBetweenPaths(run, lat.word, lat.image, j, m));
        const LatinCell* piece = owned.get();
        if (piece == nullptr) continue;
        rightWidth = Width(piece);
        int first = -1, lastRow = -1;
        for (int r = 0; r <= piece->box.bottom - piece->box.top; ++r)
          for (int col = 0; col < piece->rowWidth; ++col)
            if (piece->bitmap[static_cast<std::ptrdiff_t>(r) * piece->rowWidth + col] != 0) {
              if (first < 0) first = r;
              lastRow = r;
              break;
            }
        // For a 'u' 20 columns wide and 30 rows high the piece may have at most 29 columns and
        // needs at least 37 rows of ink.
        if (2 * rightWidth < 3 * Width(c) && first >= 0 && 5 * (lastRow - first + 1) > 6 * InkHeight(c)) stopped = true;
      } else {
        rightWidth = Width(right);
        if (Reads(right, "t")) stopped = true;
      }
      // Pieces with a later end cut only get wider, so the search stops.
      if (!stopped && 2 * rightWidth > 3 * Width(c)) break;
    }
    if (!stopped) c->score = static_cast<int16_t>(std::min(32767, 2 * c->score));
  }
}

void CandidateRules::MAsNAndMarkedPiece() {
  if (Reads(c, "m") && j > i + 1)
    for (int m = i + 1; m < j; ++m) {
      LatinCell* marked = nullptr;
      // The 'n' may stand on either side of the inner cut; the piece on the other side is the one
      // that must carry marks.
      if (Reads(lat.At(i, m), "n"))
        marked = lat.At(m, j);
      else if (Reads(lat.At(m, j), "n"))
        marked = lat.At(i, m);
      if (marked == nullptr || marked->hasMarks == 0 || !(cNew || lat.New(i, m) || lat.New(m, j))) continue;
      // Only a plausible letter boundary counts: a straight cut, or one whose ink starts below the
      // middle of the 'm'.
      if (lat.End(m) || lat.Straight(m) || lat.Cut(m)->upperRow > MidInk(c)) {
        c->score = static_cast<int16_t>(std::min(32767, 2 * c->score));
        break;
      }
    }
}

void CandidateRules::DottedIAgainstNU() {
  if (Reads(c, "i") && c->hasMarks != 0 && c->score < 101 && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* joined = lat.At(k, j);
      if (Reads(joined, "nu") && (lat.New(k, j) || cNew)) lat.Penalise(k, j, joined);
    }
}

void CandidateRules::RnAgainstM() {
  if (Reads(c, "n") && inkI) {
    bool dotted = false;
    // A dotted 'i' at the end of the 'n' switches the whole rule off, since the 'n' is then itself
    // in doubt.
    for (int m = i + 1; m < j; ++m) dotted = dotted || (Reads(lat.At(m, j), "i") && lat.At(m, j)->hasMarks != 0);
    for (int k = 0; k < i && !dotted; ++k) {
      LatinCell* left = lat.At(k, i);
      LatinCell* joined = lat.At(k, j);
      if (!Reads(joined, "m") || !Reads(left, "r") || !(lat.New(k, i) || lat.New(k, j) || cNew)) continue;
      // The 'm' counts twice so that one letter can be compared with two. The comparison goes on
      // when both sums are below 200 or less than 20 percent apart: 110 + 120 = 230 against 2 *
      // 130 = 260 passes, as 1300 < 1380.
      const int pairSum = left->score + c->score, wholeSum = 2 * joined->score;
      if (!(std::max(pairSum, wholeSum) < 200 || 5 * std::max(pairSum, wholeSum) < 6 * std::min(pairSum, wholeSum)))
        continue;
      // Without a letter boundary at the cut the 'm' is put ahead of the better part; with one it
      // is put behind the worse part.
      if (Latin_IsRnCut(joined, i, RecordWithin(lat.mList, joined), lat.word) == 0) {
        lat.Favour(k, j, joined, left->score, c->score);
      } else {
        const int s = std::max<int>(left->score, c->score);
        if (s != -2 && joined->score <= s) lat.RaiseAbove(k, j, s);
      }
    }
  }
}

void CandidateRules::StemOrJAgainstWideLetter() {
  const bool stem = Family(run, c) == 'l' || Family(run, c) == 't';
  if ((stem || Reads(c, "J")) && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* left = lat.At(k, i);
      LatinCell* joined = lat.At(k, j);
      if (joined == nullptr || !(lat.New(k, i) || lat.New(k, j) || cNew)) continue;
      // The slanted 'J' against a 'y' needs no candidate left of it.
      if (left == nullptr) {
        if (!stem && c->score != -2 && Bit0(c) && Reads(joined, "y") && joined->score < 100 &&
            c->score <= joined->score)
          lat.SetAtMost(k, j, joined, c->score - 1);
        continue;
      }
      const bool pair = std::max(c->score + left->score, 2 * joined->score) < 200;
      if (stem) {
        // The 'c' must itself begin at the word's edge or at a straight cut; otherwise its left
        // side might belong to another letter.
        if (Reads(joined, "d") && Reads(left, "c") && pair && (lat.End(k) || lat.Straight(k))) {
          lat.Favour(k, j, joined, c->score, left->score);
        } else if (c->score != -2 && (Bit0(c) || Reads(c, "/")) && Family(run, joined) == 'v' &&
                   Latin_ClassOf(Latin_PunctPosition, Code(left)) != 0 && joined->score < 100 &&
                   c->score < joined->score && left->firstInkRow - joined->firstInkRow < InkHeight(joined) / 6) {
          // Only C changes here, which lasts because the joined piece had its turn when the outer
          // loop stood at k. Its cell score keeps the old value for later comparisons.
          lat.work->C[k][j] = static_cast<int16_t>(std::max(0, c->score - 1));
        }
      } else if (Reads(joined, "g") && Reads(left, "c") && pair) {
        lat.Favour(k, j, joined, c->score, left->score);
      } else if (Reads(joined, "U") && joined->score < 100 && Family(run, left) == 'l' &&
                 joined->lastInkRow - lat.Cut(i)->lowerRow <= std::max(1, InkHeight(joined))) {
        lat.Favour(k, j, joined, c->score, left->score);
      } else if (c->score != -2 && Bit0(c) && Reads(joined, "y") && joined->score < 100 && c->score <= joined->score) {
        lat.SetAtMost(k, j, joined, c->score - 1);
      }
    }
}

void CandidateRules::HAgainstIBarI() {
  if (Family(run, c) == 'l' && HasCode(c, 'I') && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* joined = lat.At(k, j);
      if (!Reads(joined, "H") || joined->score >= 101) continue;
      for (int m = k + 1; m < i; ++m) {
        LatinCell* left = lat.At(k, m);
        LatinCell* bar = lat.At(m, i);
        if (left == nullptr || Family(run, left) != 'l' || !HasCode(left, 'I') || !Reads(bar, "-") ||
            !lat.InnerBent(m) || !lat.New(k, m) || !lat.New(m, i))
          continue;
        // Halving makes the 'H' win clearly over three cheap pieces: with 'H' at 80 and the left
        // 'I' at 60 it gets 30.
        if (left->score >= 0 && bar->score >= 0)
          lat.SetAtMost(k, j, joined, std::min<int>(joined->score, left->score) / 2);
      }
    }
}

void CandidateRules::DottedIAgainstH() {
  if (Reads(c, "i") && c->hasMarks != 0 && c->score < 100)
    for (int k = 0; k < i; ++k) {
      LatinCell* left = lat.At(k, i);
      LatinCell* joined = lat.At(k, j);
      if (left == nullptr || !Reads(joined, "h") || !(lat.New(k, i) || lat.New(k, j) || cNew)) continue;
      // The 'h' must lose to the worse of the two pieces: with 45 and 70 an 'h' at 60 is raised to
      // 71.
      const int s = std::max<int>(c->score, left->score);
      if (s != -2 && joined->score <= s) lat.RaiseAbove(k, j, s);
    }
}

}  // namespace

void Latin_PruneLatticeByContext(LatinRunContext& run, LatinLattice* work, int last, LatinCell* W, uint8_t* image,
                                 const LatinMList* mList) {
  const LatticeView lat{work, W, image, mList, last, Latin_CutCount(W)};
  for (int i = 0; i < last; ++i)
    for (int j = i + 1; j <= last; ++j)
      for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
        LatinCell* c = work->P[a][b].get();
        if (c == nullptr || c->candidateCount < 1) continue;
        CandidateRules(run, lat, c, i, j, work->N[a][b] != 0).Apply();
        // A rejection overrides C; otherwise the larger value is kept, so that a penalty another
        // candidate has already written, say 120 against a cell score of 60, is not lost.
        work->C[a][b] = c->score == -2 ? int16_t{-2} : std::max(work->C[a][b], c->score);
      }
  // Done only after all candidates have been judged, because the rules compare cell scores that do
  // not yet contain the penalties held in C.
  for (int a = 0; a <= last; ++a)
    for (int b = 0; b <= last; ++b)
      if (work->P[a][b] != nullptr) work->P[a][b]->score = work->C[a][b];
}

int Latin_IsRnCut(const LatinCell* p, int x, const LatinMCounters* record, const LatinCell* W) {
  const LatinCutPath* cut = Latin_CutAt(W, x);
  if (cut == nullptr) return 0;
  // The cut must be shorter than a quarter of the ink height: at 40 rows it may cross at most 9.
  const int q = std::max(2, InkHeight(p) / 4);
  if (CutLength(cut) >= q || (cut->flags & kCutNotchKinds) == 0) return 0;
  if ((p->attributes[0] & 1) == 0) {
    std::map<int, int> starts, ends;
    for (int r = std::max<int>(p->firstInkRow, 0); r <= p->lastInkRow && r < cut->rowCount; ++r) {
      ++starts[cut->rightStart[r]];
      ++ends[cut->leftEnd[r]];
    }
    // The most frequent column; ties go to the leftmost.
    const auto mode = [](const std::map<int, int>& m) {
      int best = -1, column = 0;
      // The map runs through the columns in ascending order, so the strict comparison keeps the
      // leftmost column on a tie.
      for (auto [c, k] : m)
        if (k > best) {
          best = k;
          column = c;
        }
      return column;
    };
    // Cut columns count from the word's left edge, so the piece's edges are brought to the same
    // origin first.
    const int left = p->box.left - W->box.left, right = p->box.right - W->box.left;
    const int w = cut->maxLeftEnd - left + 1;
    // The part left of the cut has to be wider than half the part on the right: 12 columns against
    // 24 are too few for an 'r' beside an 'n'.
    if (2 * w <= right - cut->minRightStart + 1) return 0;
    // Without counter measurements the shape of the cut decides. The usual start of the right part
    // may not lie left of the cut's furthest left end, and the left part must usually end well
    // before it: with w = 14 and the furthest end at 30, a usual end at 22 is enough, as 16 > 14.
    if (record == nullptr)
      return mode(starts) < cut->maxLeftEnd || 2 * (cut->maxLeftEnd - mode(ends)) <= w ? 0 : 1;
  }
  if (record == nullptr) return 0;
  const int a0 = record->areas[0], a1 = record->areas[1];
  // A first counter clearly larger than the second speaks for two letters. With a second area of
  // 100, up to 111 means 'm', 112 to 125 needs the kCutBothNotches flag as well, and from 126 on
  // the cut separates.
  return 4 * a0 <= 5 * a1 && (9 * a0 <= 10 * a1 || (cut->flags & kCutBothNotches) == 0) ? 0 : 1;
}
