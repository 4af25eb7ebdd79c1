#include "reseg/LatticeContext.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>

#include "CellComponents.h"
#include "CutPaths.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "split/PieceTests.h"

namespace {

constexpr uint32_t kCutNotchKinds = kCutBothNotches | kCutUpperNotch | kCutLowerNotch;
constexpr uint32_t kCutInkEnd = 0x800;

int H(const LatinCell* x) { return x->lastInkRow - x->firstInkRow + 1; }
int Wd(const LatinCell* x) { return x->box.right - x->box.left + 1; }
int MidInk(const LatinCell* x) { return (x->firstInkRow + x->lastInkRow) / 2; }
uint16_t Code(const LatinCell* x) { return x->codes[0]; }
bool Reads(const LatinCell* x, const char* codes) {
  return x != nullptr && x->candidateCount > 0 && Code(x) < 256 && std::strchr(codes, Code(x)) != nullptr &&
         Code(x) != 0;
}
bool Bit0(const LatinCell* x) { return (x->attributes[0] & 1) != 0; }
bool HasCode(const LatinCell* x, uint16_t code) {
  for (int k = 0; k < std::min<int>(x->candidateCount, 10); ++k)
    if (x->codes[k] == code) return true;
  return false;
}
uint16_t Family(const LatinCell* x) { return Latin_FamilyOf(Code(x)); }
int CutLength(const LatinCutPath* p) { return p->lowerRow - p->upperRow + 1; }

// The lattice around one candidate c between cuts i and j.
struct Context {
  LatinLattice* work;
  LatinCell* W;
  uint8_t* image;
  const PtrArray* mList;
  int last;
  int n;

  bool End(int b) const { return b <= 0 || b >= n - 1; }
  const LatinCutPath* Cut(int b) const { return Latin_CutAt(W, b); }
  bool Straight(int b) const { return (Cut(b)->flags & kCutSeam) != 0; }
  bool InnerBent(int b) const { return !End(b) && !Straight(b); }
  bool Ink(int b) const { return !End(b) && LatinCell_IsInkCut(W, b) != 0; }
  bool New(int a, int b) const { return work->N[a][b] != 0; }
  LatinCell* P(int a, int b) const { return work->P[a][b]; }

  void Penalise(int a, int b, const LatinCell* x) const {
    work->C[a][b] = static_cast<int16_t>(std::min(32767, std::max<int>(work->C[a][b], 2 * x->score)));
  }
  void RaiseAbove(int a, int b, int s) const {
    work->C[a][b] = static_cast<int16_t>(std::min(32767, std::max<int>(work->C[a][b], s + 1)));
  }
  void Favour(int a, int b, LatinCell* x, int s1, int s2) const {
    int s = std::min(s1, s2);
    if (s == -2 || s > x->score) return;
    if (s == -1) s = 1;
    work->C[a][b] = static_cast<int16_t>(std::min<int>(work->C[a][b], s - 1));
    x->score = work->C[a][b];
  }
  void SetAtMost(int a, int b, LatinCell* x, int v) const {
    work->C[a][b] = static_cast<int16_t>(std::min<int>(work->C[a][b], std::max(0, v)));
    x->score = work->C[a][b];
  }
};

// Smallest distance of x's ink top to c's ink rows.
int TopDistance(const LatinCell* x, const LatinCell* c) {
  if (x->firstInkRow >= c->firstInkRow && x->firstInkRow <= c->lastInkRow) return 0;
  return std::min(std::abs(c->firstInkRow - x->firstInkRow), std::abs(c->lastInkRow - x->firstInkRow));
}

const LatinMCounters* RecordWithin(const PtrArray* list, const LatinCell* m) {
  for (int k = 0; list != nullptr && k < list->count; ++k) {
    const auto* r = static_cast<const LatinMCounters*>(list->items[k]);
    if (r->box.left >= m->box.left && r->box.right <= m->box.right) return r;
  }
  return nullptr;
}

bool MarkShape(const LatinCell* c) { return Reads(c, ".,'"); }

// The rules for c between cuts i and j, slot (si, sj).
void Apply(const Context& x, LatinCell* c, int i, int j, int si, int sj) {
  LatinLattice* w = x.work;
  const bool cNew = x.New(si, sj);
  const uint16_t code = Code(c);
  const bool inkI = x.Ink(i), inkJ = x.Ink(j);
  const bool punct = Latin_ClassOf(Latin_Punctuation, code) != 0 && !Reads(c, "-_/");
  // 1, 2
  if (punct && code == '`') c->codes[0] = '\'';
  if (punct && c->score != -2 && inkI && inkJ) c->score = -2;
  // 3
  if (Reads(c, ".,") && !inkI && !inkJ)
    for (int k = 0; k < i; ++k) {
      LatinCell* L = x.P(k, i);
      LatinCell* M = x.P(k, j);
      if (L == nullptr || M == nullptr || L->candidateCount == 0 || !Reads(L, "a") || !Reads(M, "a")) continue;
      if (!(cNew || x.New(k, j) || x.New(k, i))) continue;
      if (c->lastInkRow < L->lastInkRow && L->box.left - c->box.right < H(L) / 6) {
        c->score = -2;
        x.Penalise(k, i, L);
      }
    }
  // 4
  if (MarkShape(c) && !inkI && inkJ)
    for (int m = j + 1; m <= x.last; ++m) {
      LatinCell* R = x.P(j, m);
      if (R == nullptr) continue;
      bool rules = false;
      if (cNew) {
        const bool fits = (!x.New(j, m) || H(R) <= 10 * H(c)) && CutLength(x.Cut(j)) <= std::max(1, H(c) / 2);
        if (!fits) c->score = -2;
        rules = fits;
      } else {
        rules = x.New(j, m) || x.New(i, m);
      }
      LatinCell* Wm = x.P(i, m);
      if (!rules || Wm == nullptr) continue;
      if (((Reads(Wm, "h") && Reads(R, "n")) || (Reads(Wm, "b") && Reads(R, "o"))) && Wm->score < 100 &&
          c->firstInkRow < R->firstInkRow) {
        c->score = -2;
      } else if (Reads(R, "J") && Reads(Wm, "J") && Wm->score < 100) {
        c->score = -2;
      } else if (R->score != -2 && Bit0(R) && Bit0(Wm) && Code(R) == Code(Wm) && c->lastInkRow < MidInk(R) &&
                 (R->firstInkRow <= c->firstInkRow || (Code(R) < 128 && std::islower(Code(R)) != 0))) {
        c->score = -2;
        x.SetAtMost(i, m, Wm, R->score - 1);
      }
    }
  // 5
  if (MarkShape(c) && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* L = x.P(k, i);
      LatinCell* M = x.P(k, j);
      if (L == nullptr || !(x.New(k, i) || x.New(k, j) || cNew)) continue;
      if (!(H(L) <= 10 * H(c) && CutLength(x.Cut(i)) <= std::max(1, H(c) / 2))) {
        c->score = -2;
        continue;
      }
      if (!inkJ && (Reads(L, "Ff") || (Reads(L, "r") && c->box.right < L->box.right)) &&
          MidInk(L) < c->firstInkRow) {
        c->score = -2;
        if (cNew || x.New(k, i)) x.Penalise(k, i, L);
      } else if (M != nullptr && ((Reads(M, "L") && Reads(L, "Il1L")) || (Reads(M, "n") && Reads(L, "r") && !inkJ))) {
        if (Reads(L, "r")) c->score = -2;
        x.Penalise(k, i, L);
      } else if (Reads(c, ".") &&
                 ((Reads(L, "t") && (w->N[k][i] != -2 || cNew)) || (M != nullptr && Bit0(L) && Bit0(M))) &&
                 c->lastInkRow <= L->lastInkRow && x.Cut(i)->lowerRow <= L->lastInkRow) {
        c->score = -2;
        x.Penalise(k, i, L);
      } else if (M != nullptr && Reads(c, ".,") && Bit0(L) && Bit0(M) &&
                 (Code(L) == Code(M) || (Reads(L, "v") && Reads(M, "u"))) && c->box.left < L->box.right) {
        c->score = -2;
        x.Penalise(k, i, L);
      }
    }
  // 6
  if (MarkShape(c) && cNew)
    for (int m = j + 1; m <= x.last; ++m) {
      LatinCell* Wm = x.P(i, m);
      if (Reads(Wm, "T") && 2 * H(Wm) < 7 * H(c)) x.Penalise(i, m, Wm);
    }
  // 7
  if (Reads(c, ":;") && cNew && (inkI || inkJ)) {
    const LatinCutPath* a = x.Cut(i);
    const LatinCutPath* b = x.Cut(j);
    const int width = x.W->box.right - x.W->box.left + 1;
    for (int r = std::max<int>(c->firstInkRow, 0); r <= c->lastInkRow && r < std::min(a->rowCount, b->rowCount); ++r) {
      const int from = i == 0 ? 0 : std::max<int>(a->rightStart[r], 0);
      const int to = j == x.n - 1 ? width - 1 : std::min<int>({b->leftEnd[r], width - 1, x.W->rowWidth - 1});
      bool ink = false;
      for (int col = from; col <= to && !ink; ++col)
        ink = x.W->bitmap[static_cast<std::ptrdiff_t>(r) * x.W->rowWidth + col] != 0;
      if (ink) continue;
      const auto through = [&](const LatinCutPath* p) { return r > p->upperRow && r < p->lowerRow; };
      if (r < c->lastInkRow && ((inkI && through(a)) || (inkJ && through(b)))) c->score = -2;
      break;
    }
  }
  // 8
  if (Reads(c, "-_") && cNew && inkI && inkJ &&
      (2 * Wd(c) < 3 * H(c) || x.Cut(j)->minRightStart - x.Cut(i)->maxLeftEnd < Wd(c) / 2))
    c->score = -2;
  // 9, 10
  if (Reads(c, "-_") && c->score != -2) {
    if (inkI) {
      if (cNew && (x.Cut(i)->flags & kCutInkEnd) != 0) {
        c->score = -2;
      } else {
        for (int k = 0; k < i; ++k) {
          LatinCell* L = x.P(k, i);
          LatinCell* M = x.P(k, j);
          if (L == nullptr || L->score >= 101 || !(x.New(k, i) || x.New(k, j) || cNew)) continue;
          const int d = TopDistance(L, c);
          if ((cNew && d < std::max(2, H(L) / 10)) || (Reads(L, "tf") && (cNew || x.New(k, j)))) {
            c->score = -2;
          } else if (Reads(L, "E") && Reads(M, "F")) {
            c->score = -2;
          }
          if (!cNew || M == nullptr) continue;
          if (Reads(L, "+") && Reads(M, "+") && (M->box.right - c->box.left > Wd(c) / 4 || 2 * Wd(c) <= Wd(M)))
            x.Penalise(k, i, L);
          if (Reads(L, "L") && Reads(M, "Il1") &&
              ((x.Cut(i)->flags & kCutBarStart) != 0 || c->box.left < M->box.right || CutLength(x.Cut(i)) + 1 < H(c)))
            x.Penalise(k, i, L);
        }
      }
    }
    if (inkJ) {
      if (cNew && (x.Cut(j)->flags & (kCutCornerEnd | kCutInkEnd)) != 0) {
        c->score = -2;
      } else {
        for (int m = j + 1; m <= x.last; ++m) {
          LatinCell* Wm = x.P(i, m);
          if (Wm == nullptr || Wm->score >= 101 || !(x.New(i, m) || cNew)) continue;
          const int d = TopDistance(Wm, c);
          if ((cNew && d < std::max(2, H(Wm) / 10)) || Reads(Wm, "tf")) c->score = -2;
        }
      }
    }
  }
  // 11
  if (Reads(c, "=") && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* M = x.P(k, j);
      if (M != nullptr && M->score < 101 && x.New(k, j) && Reads(M, "Ff") && TopDistance(M, c) < std::max(2, H(M) / 10))
        c->score = -2;
    }
  // 12
  if (Reads(c, "t") && inkJ)
    for (int m = i + 1; m < j; ++m) {
      if (!x.InnerBent(m)) continue;
      for (auto [a, b] : {std::pair{i, m}, std::pair{m, j}}) {
        LatinCell* y = x.P(a, b);
        if (y != nullptr && Family(y) == 'l' && y->score != -2 && w->C[a][b] != -2 && x.New(a, b)) x.Penalise(a, b, y);
      }
    }
  // 13
  if (Reads(c, ":") && cNew && c->score != -2) {
    const LatinZoneGuess& g = Latin_CurrentLineMetrics;
    if (g.baseLine - g.upperLine < H(c) || (g.meanLine != 0 && c->box.top < g.meanLine))
      c->score = static_cast<int16_t>(std::min(32767, 2 * c->score));
  }
  // 14
  if (Reads(c, ",") && cNew && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* L = x.P(k, i);
      LatinCell* M = x.P(k, j);
      if (L == nullptr || M == nullptr || L->candidateCount == 0 || M->candidateCount == 0 || Code(L) != Code(M))
        continue;
      if ((x.New(k, j) || x.New(k, i)) && (M->score < 100 || M->score < L->score + 20)) c->score = -2;
    }
  // 15
  if (Reads(c, "u") && cNew && inkJ && x.Cut(j)->lowerRow < MidInk(c)) {
    bool stopped = false;
    for (int m = j + 1; m <= x.last && !stopped; ++m) {
      const LatinCell* R = x.P(j, m);
      int rw = 0;
      if (R == nullptr) {
        LatinCell* piece = LatinCell_CutBetweenPaths(x.W, x.image, j, m);
        if (piece == nullptr) continue;
        rw = Wd(piece);
        int first = -1, lastRow = -1;
        for (int r = 0; r <= piece->box.bottom - piece->box.top; ++r)
          for (int col = 0; col < piece->rowWidth; ++col)
            if (piece->bitmap[static_cast<std::ptrdiff_t>(r) * piece->rowWidth + col] != 0) {
              if (first < 0) first = r;
              lastRow = r;
              break;
            }
        LatinCell_Free(piece);
        if (2 * rw < 3 * Wd(c) && first >= 0 && 5 * (lastRow - first + 1) > 6 * H(c)) stopped = true;
      } else {
        rw = Wd(R);
        if (Reads(R, "t")) stopped = true;
      }
      if (!stopped && 2 * rw > 3 * Wd(c)) break;
    }
    if (!stopped) c->score = static_cast<int16_t>(std::min(32767, 2 * c->score));
  }
  // 16
  if (Reads(c, "m") && j > i + 1)
    for (int m = i + 1; m < j; ++m) {
      LatinCell* X = nullptr;
      if (Reads(x.P(i, m), "n")) X = x.P(m, j);
      else if (Reads(x.P(m, j), "n")) X = x.P(i, m);
      if (X == nullptr || X->hasMarks == 0 || !(cNew || x.New(i, m) || x.New(m, j))) continue;
      if (x.End(m) || x.Straight(m) || x.Cut(m)->upperRow > MidInk(c)) {
        c->score = static_cast<int16_t>(std::min(32767, 2 * c->score));
        break;
      }
    }
  // 17
  if (Reads(c, "i") && c->hasMarks != 0 && c->score < 101 && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* M = x.P(k, j);
      if (Reads(M, "nu") && (x.New(k, j) || cNew)) x.Penalise(k, j, M);
    }
  // 18
  if (Reads(c, "n") && inkI) {
    bool dotted = false;
    for (int m = i + 1; m < j; ++m) dotted = dotted || (Reads(x.P(m, j), "i") && x.P(m, j)->hasMarks != 0);
    for (int k = 0; k < i && !dotted; ++k) {
      LatinCell* L = x.P(k, i);
      LatinCell* M = x.P(k, j);
      if (!Reads(M, "m") || !Reads(L, "r") || !(x.New(k, i) || x.New(k, j) || cNew)) continue;
      const int a = L->score + c->score, b = 2 * M->score;
      if (!(std::max(a, b) < 200 || 5 * std::max(a, b) < 6 * std::min(a, b))) continue;
      if (Latin_IsRnCut(M, i, RecordWithin(x.mList, M), x.W) == 0) {
        x.Favour(k, j, M, L->score, c->score);
      } else {
        const int s = std::max<int>(L->score, c->score);
        if (s != -2 && M->score <= s) x.RaiseAbove(k, j, s);
      }
    }
  }
  // 19, 20
  const bool stem = Family(c) == 'l' || Family(c) == 't';
  if ((stem || Reads(c, "J")) && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* L = x.P(k, i);
      LatinCell* M = x.P(k, j);
      if (M == nullptr || !(x.New(k, i) || x.New(k, j) || cNew)) continue;
      // The slanted 'J' against a 'y' needs no candidate left of it.
      if (L == nullptr) {
        if (!stem && c->score != -2 && Bit0(c) && Reads(M, "y") && M->score < 100 && c->score <= M->score)
          x.SetAtMost(k, j, M, c->score - 1);
        continue;
      }
      const bool pair = std::max(c->score + L->score, 2 * M->score) < 200;
      if (stem) {
        if (Reads(M, "d") && Reads(L, "c") && pair && (x.End(k) || x.Straight(k))) {
          x.Favour(k, j, M, c->score, L->score);
        } else if (c->score != -2 && (Bit0(c) || Reads(c, "/")) && Family(M) == 'v' &&
                   Latin_ClassOf(Latin_PunctPosition, Code(L)) != 0 && M->score < 100 && c->score < M->score &&
                   L->firstInkRow - M->firstInkRow < H(M) / 6) {
          w->C[k][j] = static_cast<int16_t>(std::max(0, c->score - 1));
        }
      } else if (Reads(M, "g") && Reads(L, "c") && pair) {
        x.Favour(k, j, M, c->score, L->score);
      } else if (Reads(M, "U") && M->score < 100 && Family(L) == 'l' &&
                 M->lastInkRow - x.Cut(i)->lowerRow <= std::max(1, H(M))) {
        x.Favour(k, j, M, c->score, L->score);
      } else if (c->score != -2 && Bit0(c) && Reads(M, "y") && M->score < 100 && c->score <= M->score) {
        x.SetAtMost(k, j, M, c->score - 1);
      }
    }
  // 21
  if (Family(c) == 'l' && HasCode(c, 'I') && inkI)
    for (int k = 0; k < i; ++k) {
      LatinCell* M = x.P(k, j);
      if (!Reads(M, "H") || M->score >= 101) continue;
      for (int m = k + 1; m < i; ++m) {
        LatinCell* left = x.P(k, m);
        LatinCell* bar = x.P(m, i);
        if (left == nullptr || Family(left) != 'l' || !HasCode(left, 'I') || !Reads(bar, "-") || !x.InnerBent(m) ||
            !x.New(k, m) || !x.New(m, i))
          continue;
        if (left->score >= 0 && bar->score >= 0) x.SetAtMost(k, j, M, std::min<int>(M->score, left->score) / 2);
      }
    }
  // 22
  if (Reads(c, "i") && c->hasMarks != 0 && c->score < 100)
    for (int k = 0; k < i; ++k) {
      LatinCell* L = x.P(k, i);
      LatinCell* M = x.P(k, j);
      if (L == nullptr || !Reads(M, "h") || !(x.New(k, i) || x.New(k, j) || cNew)) continue;
      const int s = std::max<int>(c->score, L->score);
      if (s != -2 && M->score <= s) x.RaiseAbove(k, j, s);
    }
}

}  // namespace

void Latin_PruneLatticeByContext(LatinLattice* work, int last, LatinCell* W, uint8_t* image, const PtrArray* mList) {
  const Context x{work, W, image, mList, last, Latin_CutCount(W)};
  for (int i = 0; i < last; ++i)
    for (int j = i + 1; j <= last; ++j)
      for (auto [a, b] : {std::pair{i, j}, std::pair{j, i}}) {
        LatinCell* c = work->P[a][b];
        if (c == nullptr || c->candidateCount < 1) continue;
        Apply(x, c, i, j, a, b);
        work->C[a][b] = c->score == -2 ? int16_t{-2} : std::max(work->C[a][b], c->score);
      }
  for (int a = 0; a <= last; ++a)
    for (int b = 0; b <= last; ++b)
      if (work->P[a][b] != nullptr) work->P[a][b]->score = work->C[a][b];
}

int Latin_IsRnCut(const LatinCell* p, int x, const LatinMCounters* record, const LatinCell* W) {
  const LatinCutPath* cut = Latin_CutAt(W, x);
  if (cut == nullptr) return 0;
  const int q = std::max(2, H(p) / 4);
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
      for (auto [c, k] : m)
        if (k > best) {
          best = k;
          column = c;
        }
      return column;
    };
    const int left = p->box.left - W->box.left, right = p->box.right - W->box.left;
    const int w = cut->maxLeftEnd - left + 1;
    if (2 * w <= right - cut->minRightStart + 1) return 0;
    if (record == nullptr)
      return mode(starts) < cut->maxLeftEnd || 2 * (cut->maxLeftEnd - mode(ends)) <= w ? 0 : 1;
  }
  if (record == nullptr) return 0;
  const int a0 = record->areas[0], a1 = record->areas[1];
  return 4 * a0 <= 5 * a1 && (9 * a0 <= 10 * a1 || (cut->flags & kCutBothNotches) == 0) ? 0 : 1;
}
