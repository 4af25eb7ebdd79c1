// Direction of a block that the block stage left undecided: flat shape,
// neighbours, projection energy, runs, and the blocks around it.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

// A block's direction is settled by a chain of tests in Layout_DecideBlockDirection, where 0 means
// rows, 1 means columns and 2 means undecided. Each later and costlier test runs only while the
// answer is still 2, and the expected direction d is the last resort. An answer that contradicts d
// is then challenged by the block's own runs and by regions of direction d beside it. Failures
// travel separately from the direction, through *rc or the return value, and must be checked
// before the direction is used.
int DirectionFromNeighbours(const LayoutRegion* block, int d) {
  // Exchanging x and y for d == 1 lets one overlap rule serve rows and columns alike.
  const CardBox a = d == 1 ? Exchanged(block->Box()) : block->Box();
  // The block counts itself, so a single matching neighbour is enough. With d == 2 both outcomes
  // are 2.
  int n = 1;
  auto walk = [&](const LayoutRegion* r, bool back) {
    for (; r != nullptr; r = back ? r->prev : r->next) {
      if (r->pieces != nullptr || r->direction != d) break;
      const CardBox b = d == 1 ? Exchanged(r->Box()) : r->Box();
      const int o = RangeOverlap(a.top, a.bottom, b.top, b.bottom);
      // The overlap must pass three quarters of the taller box: heights 40 and 60 can share 40 at
      // most, and 160 <= 180 ends the walk.
      if (4 * o <= 3 * std::max(Ht(a), Ht(b))) break;
      ++n;
    }
  };
  walk(block->prev, true);
  walk(block->next, false);
  return n >= 2 ? d : 2;
}

// Stretches of a profile above threshold that are 11 to 49 entries long.
int MidRuns(const std::vector<int16_t>& p, int threshold) {
  int n = 0;
  int len = 0;
  // Runs one index past the end so that a stretch reaching the last entry is closed and counted
  // too.
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p[i] > threshold) {
      ++len;
      continue;
    }
    if (len >= 11 && len <= 49) ++n;
    len = 0;
  }
  return n;
}

// Keeps result only if the box has at least two runs in that direction; one run or none turns it
// back to 2. *out is written even on failure, so the status comes first.
int32_t ConfirmDirectionRuns(const LineCanvas& img, const CardBox& box, int result, int* out) {
  RunList runs;
  const int32_t rc = result == 0 ? Layout_RowRuns(img.bits, img.width, box, 0, &runs.head, &runs.count)
                                 : Layout_ColumnRuns(img.bits, img.width, box, 0, &runs.head, &runs.count);
  *out = runs.count < 2 ? 2 : result;
  return rc;
}

}  // namespace

int32_t Layout_DirectionByEnergy(const LineCanvas& img, const CardBox& box, int* out) {
  const int wb = Width1(box);
  const int hb = Height1(box);
  std::vector<int16_t> rows;
  std::vector<int16_t> cols;
  try {
    rows.resize(hb);
    cols.resize(wb);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  Layout_RowProfile(img.bits, img.width, box, rows.data());
  Layout_ColumnProfile(img.bits, img.width, box, cols.data());
  // Squared counts of a large block pass 2^31: 64-bit sums.
  int64_t er = 0;
  int64_t ec = 0;
  // Squaring rewards ink gathered in peaks, which is what text lines produce in the profile taken
  // across them. For er = 300 and ec = 190 the test below gives 600 > 570, so rows win.
  for (int16_t v : rows) er += static_cast<int64_t>(v) * v;
  for (int16_t v : cols) ec += static_cast<int64_t>(v) * v;
  int result = 2;
  if (2 * er > 3 * ec) {
    result = 0;
  } else if (3 * er < 2 * ec) {
    result = 1;
  } else {
    int R = 0;
    int C = 0;
    // A stretch is counted once for each of the nine thresholds it survives: 30 rows with counts
    // above 60 add 9 to R by themselves.
    for (int t = 20; t <= 60; t += 5) {
      R += MidRuns(rows, t);
      C += MidRuns(cols, t);
    }
    // A lead of more than double decides alone; a lead of more than 4 to 3 needs a fitting shape.
    // R = 9 with C = 6 gives 27 > 24 and counts only if the block is over twice as wide as high.
    if (R >= 4 && (R > 2 * C || (3 * R > 4 * C && wb > 2 * hb))) {
      result = 0;
    } else if (C > 3 && (C > 2 * R || (3 * C > 4 * R && hb > wb + 80))) {
      result = 1;
    }
  }
  if (result == 2) {
    *out = 2;
    return 0;
  }
  return ConfirmDirectionRuns(img, box, result, out);
}

// Judges the runs of axis a (0 rows, 1 columns) of a block of size w by h against the expected
// direction e, and returns 2 when they prove nothing.
int Layout_JudgeLineRuns(const ProfileRun* runs, int n, int a, int e, int w, int h) {
  if (n == 1) {
    // Keeps a shallow box undecided when columns are expected: h = 15 with w = 60 stops here,
    // while w = 100 goes on and is taken as a row.
    if (e == 1 && a == 0 && h < 20 && w < 6 * h) return 2;
    if (a == 1 && 3 * w < h && w < 100) return 1;
    if (a == 0 && 3 * h < w && h < 100) return 0;
    return 2;
  }
  // Two runs count only with a gap of 10 or more and a block longer than one and a half times its
  // other side: for columns, w = 100 needs h above 150.
  if (n == 2 && runs->next->start - runs->end > 9) {
    if (a == 1) return 2 * h <= 3 * w ? 2 : 1;
    return 2 * w <= 3 * h ? 2 : 0;
  }
  if (n < 3) return 2;
  std::vector<int16_t> lengths;
  int g = 0;
  int minGap = INT16_MAX;
  for (const ProfileRun* r = runs; r != nullptr; r = r->next) {
    lengths.push_back(static_cast<int16_t>(r->end - r->start));
    if (r->next != nullptr) {
      g = std::max(g, r->next->start - r->end);
      minGap = std::min(minGap, r->next->start - r->end);
    }
  }
  int16_t M = 0;
  int16_t c = 0;
  if (Layout_ClusterMean(lengths.data(), n, &M, &c) != 0) return 2;
  if (a == e) {
    const bool notTooLong = e == 0 ? (h <= 2 * w || h < 81) : (w <= 2 * h || w < 81);
    // One stray run is tolerated if the block is not too long. With 11 runs or more, over two
    // thirds suffice when M is at least 26: 9 of 12 gives 27 > 24.
    if (c == n || (n >= 11 && 3 * c > 2 * n && M >= 26) || (c >= n - 1 && notTooLong)) return e;
    return 2;
  }
  if (e != 0 && e != 1) return 2;
  const int along = a == 0 ? w : h;
  const int across = a == 0 ? h : w;
  // Runs that speak against the expected direction need more proof: a clearly elongated block, M
  // above 20 and distinct gaps.
  if (along > across + 40 && M > 20) {
    if (c >= n - 1 && g >= 6) return a;
    if (along > 2 * across && minGap >= 4 && g > 9) return a;
  }
  return 2;
}

namespace {

bool StackAligned(const std::vector<CardBox>& side, const CardBox& block) {
  if (side.empty()) return false;
  std::vector<CardBox> kept;
  int thinnest = INT16_MAX;
  for (const CardBox& b : side) {
    bool covered = false;
    // Boxes lying in the same row as a kept one are left out, so the left edges compared below
    // belong to different rows. The first box is always kept, which makes kept[0] valid.
    for (const CardBox& k : kept) covered = covered || Layout_OverlapFourFifthsOfShorter(k, b);
    if (!covered) kept.push_back(b);
    thinnest = std::min(thinnest, Ht(b));
  }
  // A thinnest box of 18 gives a tolerance of 6; from 24 on it stays at 8.
  const int tol = std::min(thinnest / 3, 8);
  CardBox u = kept[0];
  for (size_t i = 1; i < kept.size(); ++i) {
    if (std::abs(kept[i].left - kept[i - 1].left) > tol) return false;
    u = Union(u, kept[i]);
  }
  return Wd(u) >= 80 && Ht(u) >= 80 && std::abs(u.top - block.top) <= tol &&
         std::abs(u.bottom - block.bottom) <= tol;
}

int32_t DirectionFromOtherBlocks(const LineCanvas& img, const LayoutRegion* list,
                                 const LayoutRegion* block, int d, int current, bool* takesD) {
  *takesD = false;
  const CardBox a = d == 1 ? Exchanged(block->Box()) : block->Box();
  std::vector<CardBox> before;
  std::vector<CardBox> after;
  int thinBefore = INT16_MAX;
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    if (r == block || r->direction != d || r->direction == current) continue;
    const CardBox b = d == 1 ? Exchanged(r->Box()) : r->Box();
    if (!Layout_OverlapFourFifthsOfShorter(a, b)) continue;
    // Boxes that overlap the block lengthwise go to neither side. For d == 1 the frame is
    // exchanged, so before holds the regions above the block in the image.
    if (b.right < a.left) {
      before.push_back(b);
      thinBefore = std::min(thinBefore, Ht(b));
    } else if (b.left > a.right) {
      after.push_back(b);
    }
  }
  if (StackAligned(before, a) || StackAligned(after, a)) {
    *takesD = true;
    return 0;
  }
  // Second chance for columns: the regions above need not line up as a stack, but their union must
  // match the block's sides and no row run may exceed a quarter of its height, 50 for a height of
  // 200.
  if (d != 1 || before.empty()) return 0;
  RunList rows;
  const int32_t rc = Layout_RowRuns(img.bits, img.width, block->Box(), 0, &rows.head, &rows.count);
  if (rc != 0 || rows.count < 2) return rc;
  CardBox u = before[0];
  for (const CardBox& b : before) u = Union(u, b);
  const int tol = std::min(thinBefore / 3, 8);
  if (std::abs(u.top - a.top) > tol || std::abs(u.bottom - a.bottom) > tol) return 0;
  const int quarter = Height1(block->Box()) / 4;
  for (const ProfileRun* r = rows.head; r != nullptr; r = r->next)
    if (r->end - r->start > quarter) return 0;
  *takesD = true;
  return 0;
}

}  // namespace

int Layout_DecideBlockDirection(const LineCanvas& img, const LayoutRegion* list,
                                const LayoutRegion* block, int d, int32_t* rc) {
  *rc = 0;
  const CardBox box = block->Box();
  const int w = Wd(box);
  const int h = Ht(box);
  const int W = img.width;
  const int H = img.height;
  int r = 2;
  // A long flat block that agrees with d is settled at once and skips the challenge at the end as
  // well.
  if (d == 0 && 2 * w > W && w > 4 * h) r = 0;
  if (d == 1 && 2 * h > H && h > 4 * w) r = 1;
  if (r == 2 && ((d != 1 && h < 200 && w > h + 40) || (d == 1 && w < 200 && h > w + 40)))
    r = DirectionFromNeighbours(block, d);
  const bool large = (3 * h > H && w > 160) || (3 * w > W && h > 160) ||
                     (5 * (h + w) > 3 * std::min(W, H) && (W < 2 * h || H < 2 * w) && h > 120 &&
                      w > 120);
  if (r == 2 && large) {
    if ((*rc = Layout_DirectionByEnergy(img, box, &r)) != 0) return 2;
  }
  RunList rows;
  RunList cols;
  bool built = false;
  // Both run lists are built on first need and shared by the later judgements.
  auto build = [&]() -> int32_t {
    if (built) return 0;
    built = true;
    int32_t e = Layout_RowRuns(img.bits, img.width, box, 0, &rows.head, &rows.count);
    if (e == 0) e = Layout_ColumnRuns(img.bits, img.width, box, 0, &cols.head, &cols.count);
    return e;
  };
  auto judge = [&](int a, int e) {
    const RunList& runs = a == 0 ? rows : cols;
    return Layout_JudgeLineRuns(runs.head, runs.count, a, e, w, h);
  };
  const int own = d == 1 ? 1 : 0;
  if (r == 2) {
    if ((*rc = build()) != 0) return 2;
    // The axis of d is judged first, the other one next; d == 2 starts with rows.
    r = judge(own, d);
    if (r == 2) r = judge(1 - own, d);
    if (r == 2) r = d;
  }
  // Here r is the opposite of d, since an undecided result has already become d. Matching runs or
  // matching regions beside the block restore d.
  if (r != d && (d == 0 || d == 1)) {
    if ((*rc = build()) != 0) return 2;
    if (judge(own, d) == d) return d;
    bool takesD = false;
    if ((*rc = DirectionFromOtherBlocks(img, list, block, d, r, &takesD)) != 0) return 2;
    if (takesD) return d;
  }
  return r;
}
