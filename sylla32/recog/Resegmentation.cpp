/*
 * Treats the characters of a run as atoms, prices spans of neighbouring atoms as single characters
 * and writes the cheapest cover back into the line's chain. ResegmentRun measures the run,
 * RunLattice then sets starting costs, classifies spans, which may split an atom, and picks the
 * cover; only after that is the chain resized and rewritten, so each step relies on the one
 * before. Atoms, costs, cut profiles and copies of the old characters live in WorkContext,
 * candidate codes in the caller's CandidateGrid. Atoms count from 1 and their boxes are relative
 * to the run's corner, while the classifier gets page coordinates.
 */
#include "recog/Resegmentation.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "recog/CandidateRing.h"
#include "recog/ClassCodes.h"
#include "recog/ClassSets.h"
#include "recog/PieceClassifier.h"
#include "recog/ResultNodes.h"
#include "recog/SyllableClasses.h"
#include "recog/SymbolScore.h"

namespace sylla32 {
namespace {

// Tied to the five row pointers of CandidateGrid; a longer span needs more rows there as well.
constexpr int kMaxSpan = 5;
// A chosen span dearer than this gives up the whole run. An atom preset to kCostFixed is far above
// it, so such a run survives only if a merged span covers that atom.
constexpr int kAbandonCost = 500;

// Keeps a computed cost at 65532 or less, so it can't be mistaken for the three marker values
// above it or wrap in its 16-bit cell.
int Sat(int cost) { return std::clamp(cost, 0, kCostCeiling); }

bool IsAsciiDigit(uint16_t code) { return code >= '0' && code <= '9'; }

// Sizes of the whole run: its offset (L0, T0), the reference size Z and
// the sizes derived from it.
struct RunSizes {
  int L0, T0, Z, Z2, Z3, Z4, Zmax;
  bool vertical;
};

// Fails once the run passes kMaxRunAtoms, before anything is changed. The reference size is a
// positive hint taken as it is; otherwise it is worked out from the boxes, and a negative hint
// serves as a lower bound.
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
    // Characters lower than a third of the line, such as punctuation, would pull the mean height
    // down, so they count only for the width and the offsets.
    if (h < H / 3) ++small;
    else sum += h;
    if (ch == last || ch->next == nullptr) break;
  }
  const int Hm = n > small ? sum / (n - small) : 0;
  int Z = hint;
  if (hint <= 0) {
    Z = Hm;
    // Width replaces mean height when the boxes are very wide, when they are narrower but at least
    // 36, or when all were small. With mean height 40, a widest box of 90 gives 90, one of 38
    // gives 38, and one of 60 leaves 40.
    if (Wmax > 2 * Hm || (Wmax >= 36 && Wmax < Hm) || Hm == 0) Z = Wmax;
    if (hint < 0 && Z <= 3 * H / 4 && -hint > Z) Z = -hint;
  }
  Z = std::max(Z, 1);
  // For a reference size of 40 these come to 14, 20, 10 and 54; the last is the longest extent a
  // merged span may have.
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

// The image has one bit per pixel, leftmost pixel in the high bit, with rows padded to whole
// bytes: x = 10 is mask 0x20 of byte 1. Positions off the page read as blank.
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
  // Runs from the top down so that each entry is copied before it is overwritten. Place i + 1
  // keeps stale data that the caller must clear, and n must be below kMaxRunAtoms.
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
    // Takes 1000 off at most twice, and only while the first distance is above 1000: 2500 ends at
    // 500, 3500 at 1500. The distances of the other counted candidates drop by the same steps, not
    // below 0.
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
  // One uninitialised block holds all five rows; an atom's column is valid only once
  // ClearSpansEndingAt has filled it.
  grid->block.reset(new (std::nothrow) uint16_t[kMaxSpan * kRow]);
  if (grid->block == nullptr) return nullptr;
  for (int j = 0; j < kMaxSpan; ++j) grid->rows[j] = grid->block.get() + j * kRow;
  return grid;
}

// Starts at the middle and looks right, then left. A farther column must have less ink by a
// quarter of its distance, and no more runs than the middle. From a column of 10, one four steps
// to the right needs 8 or less, one four to the left 9 or less.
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

namespace {

constexpr int kLetterD = 7251;      // D
constexpr int kSmallL = 7285;       // l
constexpr int kFullStop = 7303;     // ．
constexpr int kColon = 7305;        // ：
constexpr int kVerticalBar = 7333;  // ｜

constexpr int kCostPerExtraAtom = 15;  // a span of more atoms costs more
constexpr int kLAfterDeoPenalty = 80;
constexpr int kJamoLikePenalty = 20;
constexpr int kLookAlikeMargin = 20;

// The atoms of one run with the costs and candidates of their spans: the
// span of j + 1 atoms ending at atom i (from 1) is cost (j, i), its
// candidates grid row j, column i.
class RunLattice {
 public:
  RunLattice(const uint8_t* image, int pageWidth, int pageHeight, const RunSizes& sizes, CandidateGrid* grid,
             WorkContext* ctx)
      : image_(image), pageWidth_(pageWidth), pageHeight_(pageHeight), s_(sizes), grid_(grid), ctx_(ctx) {}

  // One atom per character, with the reading it keeps unless a span beats it.
  void PresetAtoms(ResultChar* first, int count);
  // Reads every span not preset, splitting a doubtful wide 'D' in two.
  void ClassifySpans();
  // The cheapest cover of the atoms by spans, first and last atom of each
  // in order; -1 when a span of it costs too much.
  int BestSpans(int (*spans)[2]) const;
  // Writes span k into the k-th character from first on.
  void Rewrite(ResultChar* first, const int (*spans)[2], int m) const;

 private:
  enum class SpanStep { kNext, kAgain, kNoLonger };

  // A cell of the shared table, so costs set here are those BestSpans reads.
  uint16_t& Cost(int j, int i) const { return ctx_->spanCost[j][i - 1]; }
  ResegAtom& Atom(int i) const { return ctx_->atoms[i - 1]; }
  int Best(int j, int i) const { return grid_->At(j, i)[0]; }
  void ClearSpansEndingAt(int i) const {
    for (int j = 0; j < kMaxSpan; ++j) {
      Cost(j, i) = kCostUnscored;
      std::fill_n(grid_->At(j, i), kGridCodes, kNoCode);
    }
  }

  SpanStep ScoreSpan(int i, int j);
  // Classifies the page box; the model's classes stay, ended by kNoCode.
  int ClassifyBox(int left, int right, int top, int bottom, GlyphCandidates* cand);
  // Cuts atom i in two at its weakest column; false when it cannot.
  bool SplitAtom(int i, int left, int top, int right, int bottom, int width);
  // Costs from the readings before the span: an 'l' after 더, the bar or
  // colon after 디 or 다 (read 다 and a full stop), jamo-like classes.
  void AdjustByNeighbours(int i, int j, int cls, int* cost, GlyphCandidates* cand) const;

  const uint8_t* image_;
  const int pageWidth_, pageHeight_;
  const RunSizes& s_;
  CandidateGrid* grid_;
  WorkContext* ctx_;
  int n_ = 0;  // atoms
};

// Sorts the atoms by distance. Below 1000 a non-digit keeps its reading; above 3000 the atom alone
// is priced out; from 2001 to 3000 a non-digit is reread at the classifier's own distance. The
// rest, with digits up to 3000, are scored in full.
void RunLattice::PresetAtoms(ResultChar* first, int count) {
  n_ = count;
  ResultChar* ch = first;
  for (int i = 1; i <= count; ++i, ch = ch->next) {
    // Rewrite overwrites the chain's nodes, so the old contents must be saved here.
    ctx_->runChars[i - 1] = *ch;
    ResegAtom& a = Atom(i);
    a = {ch->left - s_.L0, ch->right - s_.L0, ch->top - s_.T0, ch->bottom - s_.T0, ch->spaces, kNoPreset, i - 1};
    ClearSpansEndingAt(i);
    const bool digit = IsAsciiDigit(ch->codes[0]);
    if (ch->distance < 1000 && !digit) {
      Cost(0, i) = ch->distance;
      a.presetCount = static_cast<uint16_t>(std::clamp<int>(ch->candidateCount, 1, 10));
      std::copy_n(ch->codes, a.presetCount, grid_->At(0, i));
    } else if (ch->distance > 3000) {
      Cost(0, i) = kCostFixed;
    } else if (!digit && ch->distance >= 2001) {
      Cost(0, i) = kCostRawDistance;
    }
  }
}

void RunLattice::ClassifySpans() {
  for (int i = 1; i <= n_; ++i)
    for (int j = 0; j < std::min(i, kMaxSpan); ++j) {
      const SpanStep step = ScoreSpan(i, j);
      if (step == SpanStep::kNoLonger) break;
      // Stepping back repeats the same span, now on the left half of the split atom. The outer
      // bound reads n_ afresh, so the right half gets its turn too.
      if (step == SpanStep::kAgain) --j;
    }
}

// Prices the span of j + 1 atoms ending at atom i. A span too long, or with too wide a gap inside,
// also rules out the longer ones ending there, hence kNoLonger. One without a usable class gets
// the ceiling cost.
RunLattice::SpanStep RunLattice::ScoreSpan(int i, int j) {
  const bool vertical = s_.vertical;
  // Preset and fixed atoms already have their final cost.
  if (Cost(j, i) != kCostUnscored && Cost(j, i) != kCostRawDistance) return SpanStep::kNext;
  const ResegAtom& end = Atom(i);
  if (j > 0 && AlongEnd(end, vertical) - AlongStart(Atom(i - j), vertical) > s_.Zmax) return SpanStep::kNoLonger;
  int left = end.left, right = end.right, top = end.top, bottom = end.bottom, gap = 0;
  for (int k = i - j; k < i; ++k) {
    const ResegAtom& a = Atom(k);
    left = std::min(left, a.left);
    right = std::max(right, a.right);
    top = std::min(top, a.top);
    bottom = std::max(bottom, a.bottom);
    gap = std::max(gap, AlongStart(Atom(k + 1), vertical) - AlongEnd(a, vertical));
  }
  if (gap > s_.Z4 && gap > 4) return SpanStep::kNoLonger;
  const int pl = left + s_.L0, pr = right + s_.L0, pt = top + s_.T0, pb = bottom + s_.T0;
  GlyphCandidates cand{};
  const int m = ClassifyBox(pl, pr, pt, pb, &cand);
  int c = kCostCeiling;
  if (m > 0 && Cost(j, i) == kCostRawDistance) {
    c = cand.dist[0];
  } else if (m > 0) {
    LineSizes& z = ctx_->sizes;
    // Both directions get the run's reference size for the rerank: 40 gives 40, 20 and 27. The
    // shared sizes keep these values afterwards. The rerank also reads ctx_->feature, which the
    // ClassifyBox call just above handed to the classifier.
    z.refAlong = z.refAcross = s_.Z;
    z.halfAlong = z.halfAcross = (s_.Z + 1) / 2;
    z.twoThirdsAlong = z.twoThirdsAcross = 2 * (s_.Z + 1) / 3;
    const int along = vertical ? bottom - top + 1 : right - left + 1;
    const int across = vertical ? right - left + 1 : bottom - top + 1;
    RerankCandidates(cand.code, cand.dist, z, ctx_->feature, along, across, m, ctx_);
    c = AdjustSymbolScore(&cand, s_.Z, left, right, top, bottom, ctx_);
  }
  c = Sat(c + kCostPerExtraAtom * j);
  if (j == 1 && c > 150 && Cost(0, i) < 120) {
    const ResegAtom& p = Atom(i - 1);
    const int thin = vertical ? p.bottom - p.top + 1 : p.right - p.left + 1;
    // Discourages a poor merge of atoms that read well alone: a pair at 200 over atoms costing 60
    // and 70 rises to 270, against 130 for the two. A thin first atom needs no good cost of its
    // own.
    if (Cost(0, i - 1) < 120 || thin < s_.Z4) c = Sat(c + Cost(0, i));
  }
  const int cls = m > 0 ? cand.code[0] : -1;
  const int width = vertical ? end.bottom - end.top + 1 : end.right - end.left + 1;
  // SplitAtom stands last because it changes the atoms; all other conditions must hold first,
  // above all the room for one more atom. If it declines, the 'D' is priced like any other
  // reading.
  if (j == 0 && cls == kLetterD && cand.dist[0] > 100 && width > s_.Z3 && n_ < kMaxRunAtoms && width >= 2 &&
      SplitAtom(i, pl, pt, pr, pb, width))
    return SpanStep::kAgain;
  AdjustByNeighbours(i, j, cls, &c, &cand);
  Cost(j, i) = static_cast<uint16_t>(c);
  std::copy_n(cand.code, kGridCodes, grid_->At(j, i));
  return SpanStep::kNext;
}

// For vertical text the top and bottom go in as the along range. Codes outside the model are
// squeezed out in place, which is sound because the write index never passes the read index.
int RunLattice::ClassifyBox(int left, int right, int top, int bottom, GlyphCandidates* cand) {
  const int found = s_.vertical ? ClassifyPiece(image_, pageWidth_, pageHeight_, top, bottom, left, right, s_.Z,
                                                s_.Z, &ctx_->feature, cand, kModeVertical, 0, ctx_)
                                : ClassifyPiece(image_, pageWidth_, pageHeight_, left, right, top, bottom, s_.Z,
                                                s_.Z, &ctx_->feature, cand, kModeHorizontal, 0, ctx_);
  int m = 0;
  for (int k = 0; k < std::clamp(found, 0, 10); ++k) {
    if (cand->code[k] >= kClassCount) continue;
    cand->code[m] = cand->code[k];
    cand->aux[m] = cand->aux[k];
    cand->dist[m] = cand->dist[k];
    ++m;
  }
  for (int k = m; k < 10; ++k) cand->code[k] = kNoCode;
  return m;
}

bool RunLattice::SplitAtom(int i, int left, int top, int right, int bottom, int width) {
  const int a0 = AlongStart(Atom(i), s_.vertical);
  // The profiles come before any change, so a refusal leaves the lattice untouched.
  if (!FillCutProfiles(image_, pageWidth_, pageHeight_, left, top, right, bottom, s_.vertical, ctx_)) return false;
  const int mid = width / 2;
  // Stopping at width - 2 leaves the right half at least one column. For width 20 the window is 7
  // to 13, and a cut at 10 gives halves 0 to 10 and 11 to 19.
  const int cut = FindCutColumn(ctx_->cutInk, std::max(mid - 3, 0), std::min(mid + 3, width - 2), ctx_);
  OpenAtomAfter(i, n_, grid_, ctx_);
  ++n_;
  ResegAtom& l = Atom(i);
  ResegAtom& rgt = Atom(i + 1);
  rgt = l;
  // The spaces belong before the left half; the copied source index still leads both halves to the
  // flags of the old character.
  rgt.spaces = 0;
  rgt.presetCount = kNoPreset;
  (s_.vertical ? l.bottom : l.right) = a0 + cut;
  (s_.vertical ? rgt.top : rgt.left) = a0 + cut + 1;
  ClearSpansEndingAt(i + 1);
  // A raw-distance mark must not outlive the split: the half is a new shape and gets the full
  // scoring.
  Cost(0, i) = kCostUnscored;
  return true;
}

void RunLattice::AdjustByNeighbours(int i, int j, int cls, int* cost, GlyphCandidates* cand) const {
  using namespace syllables;
  const int before = i - 1 - j;  // the atom before the span
  if (i >= 2 && before >= 1 && cls == kSmallL && Best(0, before) == kDeo) {
    *cost = Sat(*cost + kLAfterDeoPenalty);
  } else if (before >= 2 && (Best(1, before) == kDi || Best(1, before) == kDa) &&
             (cls == kVerticalBar || cls == kColon)) {
    // Changes readings, not costs. The two-atom span ending before this one was scored earlier, so
    // its grid entry is ready to be rewritten.
    grid_->At(1, before)[0] = kDa;
    cand->code[0] = kFullStop;
  } else if (cls >= 0 && IsJamoLikeClass(cls)) {
    *cost = Sat(*cost + kJamoLikePenalty);
  }
}

// bestSum[i] is the cheapest cost of the first i atoms. A single atom is accepted at whatever
// cost, so a sum exists for each i; longer spans count only if scored.
int RunLattice::BestSpans(int (*spans)[2]) const {
  int32_t* bestSum = ctx_->bestSum;
  bestSum[0] = 0;
  for (int i = 1; i <= n_; ++i) {
    bestSum[i] = Cost(0, i) + bestSum[i - 1];
    for (int j = 1; j < std::min(i, kMaxSpan); ++j)
      if (Cost(j, i) != kCostUnscored) bestSum[i] = std::min(bestSum[i], Cost(j, i) + bestSum[i - 1 - j]);
  }
  int m = 0;
  int rest = bestSum[n_];
  for (int i = n_; i > 0;) {
    int j = 0;
    // Walks back by finding the span whose cost explains the remaining sum; the shortest wins a
    // tie. Singles of 60 and 70 and a pair of 120 give sums 0, 60, 120: 120 - 70 is not 60, but
    // 120 - 120 is 0, so the pair is taken.
    for (; j < std::min(i, kMaxSpan); ++j)
      if ((j == 0 || Cost(j, i) != kCostUnscored) && rest - Cost(j, i) == bestSum[i - 1 - j]) break;
    if (j == std::min(i, kMaxSpan) || Cost(j, i) > kAbandonCost) return -1;
    spans[m][0] = i - j;
    spans[m][1] = i;
    ++m;
    rest -= Cost(j, i);
    i -= j + 1;
  }
  std::reverse(spans, spans + m);
  return m;
}

// Expects the chain to hold m characters from first on, as ResizeRun leaves it. An untouched
// preset atom gets its old character back whole; other spans are built from the grid.
void RunLattice::Rewrite(ResultChar* first, const int (*spans)[2], int m) const {
  using namespace syllables;
  ResultChar* ch = first;
  for (int k = 0; k < m; ++k, ch = ch->next) {
    const int a = spans[k][0], b = spans[k][1], j = b - a;
    // The assignments below overwrite the link, and the saved copies carry links from before the
    // resize, so the current one is kept and put back.
    ResultChar* next = ch->next;
    const int16_t ownSpaces = ch->spaces;
    const uint32_t flags = ctx_->runChars[Atom(a).source].flags;
    if (j == 0 && Atom(b).presetCount != kNoPreset) {
      *ch = ctx_->runChars[Atom(b).source];
    } else {
      *ch = ResultChar{};
      const uint16_t* codes = grid_->At(j, b);
      int written = 0;
      for (int q = 0; q < kGridCodes && codes[q] != kNoCode; ++q)
        if (codes[q] < kFirstJamo && written < 10) ch->codes[written++] = OutputCode(codes[q]);
      int count = Atom(b).presetCount != kNoPreset ? Atom(b).presetCount : 5;
      count = std::min(count, written);
      ch->candidateCount = static_cast<int16_t>(std::max(count, 1));
      ch->distance = ch->distance2 = ch->distance3 = Cost(j, b);
      // These classes carry a look-alike second candidate.
      const int cls = codes[0];
      if (cls == kJan || cls == kHin || cls == kHi || cls == kGi || cls == kMi)
        ch->distance2 = static_cast<uint16_t>(std::min(ch->distance + kLookAlikeMargin, 0xFFFF));
      ch->flags = flags;
    }
    ResegAtom box = Atom(a);
    for (int q = a + 1; q <= b; ++q) {
      box.left = std::min(box.left, Atom(q).left);
      box.right = std::max(box.right, Atom(q).right);
      box.top = std::min(box.top, Atom(q).top);
      box.bottom = std::max(box.bottom, Atom(q).bottom);
    }
    ch->left = box.left + s_.L0;
    ch->right = box.right + s_.L0;
    ch->top = box.top + s_.T0;
    ch->bottom = box.bottom + s_.T0;
    ch->spaces = k == 0 ? ownSpaces : Atom(a).spaces;
    ch->next = next;
  }
}

// Makes the run first..last m characters long: new characters come first,
// so no memory leaves the run as it was. False when there is no memory.
bool ResizeRun(ResultLine* line, ResultChar* first, ResultChar* last, int count, int m) {
  ResultChar* after = last->next;
  if (m > count) {
    ResultChar* extraFirst = nullptr;
    ResultChar* extraLast = nullptr;
    for (int k = count; k < m; ++k) {
      ResultChar* ch = InitResultChar();
      if (ch == nullptr) {
        FreeResultChars(extraFirst);
        return false;
      }
      if (extraLast != nullptr) extraLast->next = ch;
      else extraFirst = ch;
      extraLast = ch;
    }
    extraLast->next = first->next;
    // New nodes may go in right behind the first, since Rewrite fills the run in order afterwards.
    first->next = extraFirst;
  } else if (m < count) {
    ResultChar* keep = first;
    for (int k = 1; k < m; ++k) keep = keep->next;
    ResultChar* surplus = keep->next;
    keep->next = after;
    // Cuts the surplus off from the characters after the run, which would otherwise be freed with
    // it. Going from 5 to 3 frees the fourth and fifth.
    last->next = nullptr;
    FreeResultChars(surplus);
  }
  line->charCount = static_cast<int16_t>(line->charCount + m - count);
  return true;
}

}  // namespace

int ResegmentRun(const uint8_t* image, int pageWidth, int pageHeight, int stopFlag, ResultLine* line,
                 ResultChar* first, ResultChar* last, int widthHint, CandidateGrid* grid, WorkContext* ctx) {
  if (first == nullptr || last == nullptr || line == nullptr || grid == nullptr) return 0;
  const bool vertical = ctx->modeLetter == 'V';
  RunSizes s{};
  int r = 0;
  if (!ComputeSizes(line, first, last, widthHint, vertical, &s, &r)) return 0;
  if (stopFlag == 1) return 0;
  RunLattice run(image, pageWidth, pageHeight, s, grid, ctx);
  run.PresetAtoms(first, r);
  run.ClassifySpans();
  int spans[kMaxRunAtoms][2];
  const int m = run.BestSpans(spans);
  if (m < 0) {
    // The segmentation stays as it was, but the distances may drop even though 0 is returned.
    LowerDoubt(first, last);
    return 0;
  }
  // Must come before Rewrite, which walks m nodes; on failure the characters are still the old
  // ones.
  if (!ResizeRun(line, first, last, r, m)) return 0;
  run.Rewrite(first, spans, m);
  return m;
}

}  // namespace sylla32
