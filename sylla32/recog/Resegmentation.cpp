#include "recog/Resegmentation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "recog/CandidateRing.h"
#include "recog/ClassCodes.h"
#include "recog/ClassSets.h"
#include "recog/PieceClassifier.h"
#include "recog/ResultNodes.h"
#include "recog/SymbolScore.h"

namespace sylla32 {
namespace {

constexpr int kMaxSpan = 5;
constexpr int kAbandonCost = 500;

int Sat(int cost) { return std::clamp(cost, 0, kCostCeiling); }

bool IsAsciiDigit(uint16_t code) { return code >= '0' && code <= '9'; }

// Run-wide sizes of step 1 and 2.
struct RunSizes {
  int L0, T0, Z, Z2, Z3, Z4, Zmax;
  bool vertical;
};

bool ComputeSizes(const ResultLine* line, ResultChar* first, ResultChar* last, int hint, bool vertical,
                  RunSizes* s, int* count) {
  const int H = line->bottom - line->top + 1;
  int n = 0, small = 0, sum = 0, Wmax = 0;
  s->L0 = first->left;
  s->T0 = first->top;
  for (ResultChar* ch = first;; ch = ch->next) {
    if (++n > kMaxRunAtoms) return false;
    s->L0 = std::min(s->L0, ch->left);
    s->T0 = std::min(s->T0, ch->top);
    Wmax = std::max(Wmax, ch->right - ch->left + 1);
    const int h = ch->bottom - ch->top + 1;
    if (h < H / 3) ++small;
    else sum += h;
    if (ch == last || ch->next == nullptr) break;
  }
  const int Hm = n > small ? sum / (n - small) : 0;
  int Z = hint;
  if (hint <= 0) {
    Z = Hm;
    if (Wmax > 2 * Hm || (Wmax >= 36 && Wmax < Hm) || Hm == 0) Z = Wmax;
    if (hint < 0 && Z <= 3 * H / 4 && -hint > Z) Z = -hint;
  }
  Z = std::max(Z, 1);
  s->Z = Z;
  s->Z3 = (Z + 2) / 3;
  s->Z2 = (Z + 1) / 2;
  s->Z4 = (s->Z2 + 1) / 2;
  s->Zmax = Z + s->Z3;
  s->vertical = vertical;
  *count = n;
  return true;
}

int AlongStart(const ResegAtom& a, bool v) { return v ? a.top : a.left; }
int AlongEnd(const ResegAtom& a, bool v) { return v ? a.bottom : a.right; }

bool IsInk(const uint8_t* image, int pageWidth, int pageHeight, int x, int y) {
  if (x < 0 || y < 0 || x >= pageWidth || y >= pageHeight) return false;
  const size_t stride = (static_cast<size_t>(pageWidth) + 7) / 8;
  return (image[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Ink and ink runs of each along position of atom a (page box given),
// into ctx->cutInk and ctx->cutRuns from index 0. False when too long.
bool FillCutProfiles(const uint8_t* image, int pageWidth, int pageHeight, int left, int top, int right, int bottom,
                     bool vertical, WorkContext* ctx) {
  const int along = vertical ? bottom - top + 1 : right - left + 1;
  if (along <= 0 || along > kSplitColumns) return false;
  for (int k = 0; k < along; ++k) {
    int ink = 0, runs = 0;
    bool inRun = false;
    const int from = vertical ? left : top, to = vertical ? right : bottom;
    for (int q = from; q <= to; ++q) {
      const bool on = vertical ? IsInk(image, pageWidth, pageHeight, q, top + k)
                               : IsInk(image, pageWidth, pageHeight, left + k, q);
      ink += on;
      if (on && !inRun) ++runs;
      inRun = on;
    }
    ctx->cutInk[k] = static_cast<uint16_t>(std::min(ink, 0xFFFF));
    ctx->cutRuns[k] = static_cast<uint16_t>(std::min(runs, 0xFFFF));
  }
  return true;
}

// Moves atoms i + 1 .. n (1-based) up by one place with their costs and
// grid entries.
void OpenAtomAfter(int i, int n, CandidateGrid* grid, WorkContext* ctx) {
  for (int k = n; k > i; --k) {
    ctx->atoms[k] = ctx->atoms[k - 1];
    for (int j = 0; j < kMaxSpan; ++j) {
      ctx->spanCost[j][k] = ctx->spanCost[j][k - 1];
      std::memcpy(grid->At(j, k + 1), grid->At(j, k), kGridCodes * sizeof(uint16_t));
    }
  }
}

// Lowers the doubt marks of an abandoned run.
void LowerDoubt(ResultChar* first, ResultChar* last) {
  for (ResultChar* ch = first; ch != nullptr; ch = ch->next) {
    uint16_t* fields[3] = {&ch->distance, &ch->distance2, &ch->distance3};
    const int m = std::clamp<int>(ch->candidateCount, 1, 3);
    for (int pass = 0; pass < 2 && ch->distance > 1000; ++pass)
      for (int k = 0; k < m; ++k) *fields[k] = static_cast<uint16_t>(std::max(*fields[k] - 1000, 0));
    if (ch == last) break;
  }
}

}  // namespace

std::unique_ptr<CandidateGrid> NewCandidateGrid() {
  auto grid = std::unique_ptr<CandidateGrid>(new (std::nothrow) CandidateGrid);
  if (grid == nullptr) return nullptr;
  constexpr size_t kRow = static_cast<size_t>(kMaxRunAtoms) * kGridCodes;
  grid->block.reset(new (std::nothrow) uint16_t[kMaxSpan * kRow]);
  if (grid->block == nullptr) return nullptr;
  for (int j = 0; j < kMaxSpan; ++j) grid->rows[j] = grid->block.get() + j * kRow;
  return grid;
}

int FindCutColumn(const uint16_t* P, int from, int to, WorkContext* ctx) {
  const uint16_t* Q = ctx->cutRuns;
  int m = from + (to - from + 1) / 2;
  int v = P[m];
  const int q = Q[m];
  for (int k = m + 1; k <= to - 1; ++k)
    if (P[k] < v - (k - m) / 4 && Q[k] <= q) {
      m = k;
      v = P[k];
    }
  const int right = m;
  for (int k = right - 1; k >= from; --k)
    if (P[k] <= v - (m - k) / 4 && Q[k] <= q) {
      m = k;
      v = P[k];
    }
  return m;
}

int ResegmentRun(const uint8_t* image, int pageWidth, int pageHeight, int stopFlag, ResultLine* line,
                 ResultChar* first, ResultChar* last, int widthHint, CandidateGrid* grid, WorkContext* ctx) {
  if (first == nullptr || last == nullptr || line == nullptr || grid == nullptr) return 0;
  const bool vertical = ctx->modeLetter == 'V';
  RunSizes s{};
  int r = 0;
  if (!ComputeSizes(line, first, last, widthHint, vertical, &s, &r)) return 0;
  if (stopFlag == 1) return 0;

  // Atoms and presets (step 3).
  {
    ResultChar* ch = first;
    for (int i = 1; i <= r; ++i, ch = ch->next) {
      ctx->runChars[i - 1] = *ch;
      ResegAtom& a = ctx->atoms[i - 1];
      a = {ch->left - s.L0, ch->right - s.L0, ch->top - s.T0, ch->bottom - s.T0, ch->spaces, kNoPreset, i - 1};
      for (int j = 0; j < kMaxSpan; ++j) {
        ctx->spanCost[j][i - 1] = kCostUnscored;
        std::fill_n(grid->At(j, i), kGridCodes, kNoCode);
      }
      const bool digit = IsAsciiDigit(ch->codes[0]);
      if (ch->distance < 1000 && !digit) {
        ctx->spanCost[0][i - 1] = ch->distance;
        a.presetCount = static_cast<uint16_t>(std::clamp<int>(ch->candidateCount, 1, 10));
        std::copy_n(ch->codes, a.presetCount, grid->At(0, i));
      } else if (ch->distance > 3000) {
        ctx->spanCost[0][i - 1] = kCostFixed;
      } else if (!digit && ch->distance >= 2001) {
        ctx->spanCost[0][i - 1] = kCostRawDistance;
      }
    }
  }
  auto cost = [ctx](int j, int i) -> uint16_t& { return ctx->spanCost[j][i - 1]; };
  auto atom = [ctx](int i) -> ResegAtom& { return ctx->atoms[i - 1]; };
  auto best = [grid](int j, int i) -> int { return grid->At(j, i)[0]; };

  // Classify spans (step 4).
  int n = r;
  for (int i = 1; i <= n; ++i) {
    for (int j = 0; j < std::min(i, kMaxSpan); ++j) {
      if (cost(j, i) != kCostUnscored && cost(j, i) != kCostRawDistance) continue;
      const ResegAtom& end = atom(i);
      if (j > 0 && AlongEnd(end, vertical) - AlongStart(atom(i - j), vertical) > s.Zmax) break;
      int left = end.left, right = end.right, top = end.top, bottom = end.bottom, gap = 0;
      for (int k = i - j; k < i; ++k) {
        const ResegAtom& a = atom(k);
        left = std::min(left, a.left);
        right = std::max(right, a.right);
        top = std::min(top, a.top);
        bottom = std::max(bottom, a.bottom);
        gap = std::max(gap, AlongStart(atom(k + 1), vertical) - AlongEnd(a, vertical));
      }
      if (gap > s.Z4 && gap > 4) break;
      const int pl = left + s.L0, pr = right + s.L0, pt = top + s.T0, pb = bottom + s.T0;
      GlyphCandidates cand{};
      const int found = vertical ? ClassifyPiece(image, pageWidth, pageHeight, pt, pb, pl, pr, s.Z, s.Z,
                                                 &ctx->feature, &cand, kModeVertical, 0, ctx)
                                 : ClassifyPiece(image, pageWidth, pageHeight, pl, pr, pt, pb, s.Z, s.Z,
                                                 &ctx->feature, &cand, kModeHorizontal, 0, ctx);
      // Only the model's classes count; the list ends at kNoCode.
      int m = 0;
      for (int k = 0; k < std::clamp(found, 0, 10); ++k) {
        if (cand.code[k] >= kClassCount) continue;
        cand.code[m] = cand.code[k];
        cand.aux[m] = cand.aux[k];
        cand.dist[m] = cand.dist[k];
        ++m;
      }
      for (int k = m; k < 10; ++k) cand.code[k] = kNoCode;
      int c = kCostCeiling;
      if (m > 0 && cost(j, i) == kCostRawDistance) {
        c = cand.dist[0];
      } else if (m > 0) {
        LineSizes& z = ctx->sizes;
        z.refAlong = z.refAcross = s.Z;
        z.halfAlong = z.halfAcross = (s.Z + 1) / 2;
        z.twoThirdsAlong = z.twoThirdsAcross = 2 * (s.Z + 1) / 3;
        const int along = vertical ? bottom - top + 1 : right - left + 1;
        const int across = vertical ? right - left + 1 : bottom - top + 1;
        RerankCandidates(cand.code, cand.dist, z, ctx->feature, along, across, m, ctx);
        c = AdjustSymbolScore(&cand, s.Z, left, right, top, bottom, ctx);
      }
      c = Sat(c + 15 * j);
      if (j == 1 && c > 150 && cost(0, i) < 120) {
        const ResegAtom& p = atom(i - 1);
        const int thin = vertical ? p.bottom - p.top + 1 : p.right - p.left + 1;
        if (cost(0, i - 1) < 120 || thin < s.Z4) c = Sat(c + cost(0, i));
      }
      const int cls = m > 0 ? cand.code[0] : -1;
      const int width = vertical ? end.bottom - end.top + 1 : end.right - end.left + 1;
      if (j == 0 && cls == 7251 && cand.dist[0] > 100 && width > s.Z3 && n < kMaxRunAtoms && width >= 2) {
        const int a0 = AlongStart(end, vertical);
        if (FillCutProfiles(image, pageWidth, pageHeight, pl, pt, pr, pb, vertical, ctx)) {
          const int mid = width / 2;
          const int cut = FindCutColumn(ctx->cutInk, std::max(mid - 3, 0), std::min(mid + 3, width - 2), ctx);
          OpenAtomAfter(i, n, grid, ctx);
          ++n;
          ResegAtom& l = atom(i);
          ResegAtom& rgt = atom(i + 1);
          rgt = l;
          rgt.spaces = 0;
          rgt.presetCount = kNoPreset;
          (vertical ? l.bottom : l.right) = a0 + cut;
          (vertical ? rgt.top : rgt.left) = a0 + cut + 1;
          for (int jj = 0; jj < kMaxSpan; ++jj) {
            cost(jj, i + 1) = kCostUnscored;
            std::fill_n(grid->At(jj, i + 1), kGridCodes, kNoCode);
          }
          cost(0, i) = kCostUnscored;
          --j;
          continue;
        }
      }
      const int before = i - 1 - j;  // the atom before the span
      if (i >= 2 && before >= 1 && cls == 7285 && best(0, before) == 460) {
        c = Sat(c + 80);
      } else if (before >= 2 && (best(1, before) == 549 || best(1, before) == 432) &&
                 (cls == 7333 || cls == 7305)) {
        grid->At(1, before)[0] = 432;
        cand.code[0] = 7303;
      } else if (cls >= 0 && IsJamoLikeClass(cls)) {
        c = Sat(c + 20);
      }
      cost(j, i) = static_cast<uint16_t>(c);
      std::copy_n(cand.code, kGridCodes, grid->At(j, i));
    }
  }

  // Dynamic programme (step 5) and trace back (step 6).
  int32_t* bestSum = ctx->bestSum;
  bestSum[0] = 0;
  for (int i = 1; i <= n; ++i) {
    bestSum[i] = cost(0, i) + bestSum[i - 1];
    for (int j = 1; j < std::min(i, kMaxSpan); ++j)
      if (cost(j, i) != kCostUnscored) bestSum[i] = std::min(bestSum[i], cost(j, i) + bestSum[i - 1 - j]);
  }
  int spans[kMaxRunAtoms][2];  // the marked spans: first and last atom
  int m = 0;
  int rest = bestSum[n];
  for (int i = n; i > 0;) {
    int j = 0;
    for (; j < std::min(i, kMaxSpan); ++j)
      if ((j == 0 || cost(j, i) != kCostUnscored) && rest - cost(j, i) == bestSum[i - 1 - j]) break;
    if (j == std::min(i, kMaxSpan) || cost(j, i) > kAbandonCost) {
      LowerDoubt(first, last);
      return 0;
    }
    spans[m][0] = i - j;
    spans[m][1] = i;
    ++m;
    rest -= cost(j, i);
    i -= j + 1;
  }
  std::reverse(spans, spans + m);

  // List surgery (step 7): new characters come first, so no memory leaves
  // the run as it was.
  ResultChar* after = last->next;
  if (m > r) {
    ResultChar* extraFirst = nullptr;
    ResultChar* extraLast = nullptr;
    for (int k = r; k < m; ++k) {
      ResultChar* ch = InitResultChar();
      if (ch == nullptr) {
        FreeResultChars(extraFirst);
        return 0;
      }
      if (extraLast != nullptr) extraLast->next = ch;
      else extraFirst = ch;
      extraLast = ch;
    }
    extraLast->next = first->next;
    first->next = extraFirst;
  } else if (m < r) {
    ResultChar* keep = first;
    for (int k = 1; k < m; ++k) keep = keep->next;
    ResultChar* surplus = keep->next;
    keep->next = after;
    last->next = nullptr;
    FreeResultChars(surplus);
  }
  line->charCount = static_cast<int16_t>(line->charCount + m - r);

  // Rewrite (step 8).
  ResultChar* ch = first;
  for (int k = 0; k < m; ++k, ch = ch->next) {
    const int a = spans[k][0], b = spans[k][1], j = b - a;
    ResultChar* next = ch->next;
    const int16_t ownSpaces = ch->spaces;
    const uint32_t flags = ctx->runChars[atom(a).source].flags;
    if (j == 0 && atom(b).presetCount != kNoPreset) {
      *ch = ctx->runChars[atom(b).source];
    } else {
      *ch = ResultChar{};
      const uint16_t* codes = grid->At(j, b);
      int written = 0;
      for (int q = 0; q < kGridCodes && codes[q] != kNoCode; ++q)
        if (codes[q] < kFirstJamo && written < 10) ch->codes[written++] = OutputCode(codes[q]);
      int count = atom(b).presetCount != kNoPreset ? atom(b).presetCount : 5;
      count = std::min(count, written);
      ch->candidateCount = static_cast<int16_t>(std::max(count, 1));
      ch->distance = ch->distance2 = ch->distance3 = cost(j, b);
      const int cls = codes[0];
      if (cls == 1563 || cls == 2344 || cls == 2342 || cls == 159 || cls == 889)
        ch->distance2 = static_cast<uint16_t>(std::min(ch->distance + 20, 0xFFFF));
      ch->flags = flags;
    }
    ResegAtom box = atom(a);
    for (int q = a + 1; q <= b; ++q) {
      box.left = std::min(box.left, atom(q).left);
      box.right = std::max(box.right, atom(q).right);
      box.top = std::min(box.top, atom(q).top);
      box.bottom = std::max(box.bottom, atom(q).bottom);
    }
    ch->left = box.left + s.L0;
    ch->right = box.right + s.L0;
    ch->top = box.top + s.T0;
    ch->bottom = box.bottom + s.T0;
    ch->spaces = k == 0 ? ownSpaces : atom(a).spaces;
    ch->next = next;
  }
  return m;
}

}  // namespace sylla32
