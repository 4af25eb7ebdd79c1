// Merging steps that rebuild characters and short lines from fragments:
// rows of tiny fragments, stacked parts of one character, near-square
// characters of a line in the other direction, a stroke crossing a flat
// piece, and pieces of one line. Boxes are in the horizontal frame.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

int GapAcross(const CardBox& a, const CardBox& b) { return RangeGap(a.top, a.bottom, b.top, b.bottom); }
bool OverlapsAcross(const CardBox& a, const CardBox& b) {
  return RangeOverlap(a.top, a.bottom, b.top, b.bottom) >= 0;
}
bool OverlapsAlong(const CardBox& a, const CardBox& b) {
  return RangeOverlap(a.left, a.right, b.left, b.right) >= 0;
}
// Image size along a line of direction d: the height for direction 1, otherwise the width.
int Extent(const LineCanvas& img, int d) { return d == 1 ? img.height : img.width; }

// Marks a long row of tiny fragments, without merging it, so that the merging pass leaves it
// alone. It takes at least three list neighbours overlapping r across the line. Their union may
// pass r's top and bottom by a fifth of its thickness at most and must be longer than ten
// thicknesses: for a thickness of 30, at most 6 and more than 300.
bool MarkFragmentRow(LayoutRegion* r) {
  const CardBox b = r->Box();
  std::vector<LayoutRegion*> row;
  for (LayoutRegion* p = r->prev; p != nullptr && OverlapsAcross(p->Box(), b); p = p->prev) row.push_back(p);
  for (LayoutRegion* n = r->next; n != nullptr && OverlapsAcross(n->Box(), b); n = n->next) row.push_back(n);
  if (row.size() < 3) return false;
  CardBox u = b;
  for (const LayoutRegion* x : row) u = Union(u, x->Box());
  const int tol = Thick(b) / 5;
  if (std::abs(u.top - b.top) > tol || std::abs(u.bottom - b.bottom) > tol || Wd(u) <= 10 * Thick(b))
    return false;
  r->level = 4;
  for (LayoutRegion* x : row) x->level = 4;
  return true;
}

// True when the profile along the line splits into at least two runs of length 15 or more whose
// successive lengths differ by 3 at most: 18, 20, 17 passes, 18, 22 does not. A failed profile
// also returns false, so the caller must test *rc before it trusts the answer.
bool RegularCharacters(const LineCanvas& img, const LayoutRegion* r, int d, int32_t* rc) {
  RunList runs;
  *rc = d == 0 ? Layout_ColumnRuns(img.bits, img.width, ImageBox(r), 0, &runs.head, &runs.count)
               : Layout_RowRuns(img.bits, img.width, ImageBox(r), 1, &runs.head, &runs.count);
  if (*rc != 0 || runs.count < 2) return false;
  for (const ProfileRun* x = runs.head; x != nullptr; x = x->next) {
    if (x->end - x->start < 15) return false;
    if (x->next != nullptr && std::abs((x->end - x->start) - (x->next->end - x->next->start)) > 3)
      return false;
  }
  return true;
}

// Looks only at the two list neighbours. Top, thickness and width must each agree within a fifth
// of r's own size, so at thickness 40 the tops may differ by 8. The neighbour's box is taken in
// r's frame because its direction may differ.
bool MatchesNeighbour(const LayoutRegion* r) {
  const CardBox b = r->Box();
  for (const LayoutRegion* n : {r->prev, r->next}) {
    if (n == nullptr) continue;
    const CardBox nb = FrameBox(n, r->direction);
    const int t = Thick(b);
    if (5 * std::abs(nb.top - b.top) <= t && 5 * std::abs(Thick(nb) - t) <= t &&
        5 * std::abs(Wd(nb) - Wd(b)) <= Wd(b))
      return true;
  }
  return false;
}

// Stacked fragments of one character (gathered across) merged into r.
LayoutRegion* MergeFragment(LayoutRegion** list, int16_t* count, LayoutRegion* r, int extent) {
  const CardBox b = r->Box();
  // Tests against r's original box, not the growing union, so a stack cannot creep away from r.
  // For two thin boxes the gap limit follows the wider one: with widths 30 and 24, a gap of 24
  // passes (144 < 150) and 25 does not. Otherwise the gap must stay below 20.
  auto fits = [&](const LayoutRegion* q) {
    if (q->direction != r->direction || q->aligned || q->level == 4) return false;
    const CardBox qb = q->Box();
    if (Wd(qb) >= 120 || Ht(qb) >= 120) return false;
    const int across = GapAcross(b, qb);
    const bool close = (Thick(b) < 40 && Thick(qb) < 40) ? 6 * across < 5 * std::max(Wd(b), Wd(qb))
                                                         : across < 20;
    return close && Layout_OverlapThreeQuartersOfShorter(Exchanged(b), Exchanged(qb));
  };
  std::vector<LayoutRegion*> stack;
  for (int side = 0; side < 2; ++side)
    for (LayoutRegion* q = side == 0 ? r->prev : r->next; q != nullptr; q = side == 0 ? q->prev : q->next) {
      // A region that does not fit is passed over unless it overlaps r along the line; then it
      // blocks whatever lies beyond it on that side.
      if (fits(q)) {
        stack.push_back(q);
      } else if (OverlapsAlong(q->Box(), b)) {
        break;
      }
    }
  if (stack.empty()) return nullptr;
  CardBox u = b;
  for (const LayoutRegion* q : stack) u = Union(u, q->Box());
  if (Wd(u) > 3 * Ht(u) || Ht(u) > 3 * Wd(u)) return nullptr;
  stack.push_back(r);
  // The first and last of the stack in list order.
  LayoutRegion* first = r;
  // The stack was gathered outwards from r, so its ends are found by walking the list. The regions
  // just outside these ends are the only candidates for the sideways extension below.
  LayoutRegion* last = r;
  for (LayoutRegion* q : stack) {
    for (LayoutRegion* p = first->prev; p != nullptr; p = p->prev)
      if (p == q) first = q;
    for (LayoutRegion* n = last->next; n != nullptr; n = n->next)
      if (n == q) last = q;
  }
  const int before = static_cast<int>(stack.size());
  for (LayoutRegion* n : {first->prev, last->next}) {
    if (n == nullptr || n->pieces != nullptr || n->direction != r->direction) continue;
    if (std::find(stack.begin(), stack.end(), n) != stack.end()) continue;
    const CardBox nb = n->Box();
    const int o = RangeOverlap(u.top, u.bottom, nb.top, nb.bottom);
    if (2 * o <= std::max(Thick(u), Thick(nb))) continue;
    // Besides a pair that fits a character, a side piece of nearly equal thickness is accepted.
    // The tolerance is a sixth of its thickness, capped at 8: 6 for a thickness of 36, 8 for 60.
    // The second side is tested against the union already grown by the first.
    const bool part = Layout_PairFitsCharacter(u, nb, extent) ||
                      std::abs(Thick(nb) - Thick(u)) <= std::min(Thick(nb) / 6, 8);
    const CardBox grown = Union(u, nb);
    if (!part || Layout_UnionCoversLongLine(*list, grown, r, n)) continue;
    u = grown;
    stack.push_back(n);
  }
  // Last test before the list is changed; each null return leaves the regions as they were.
  if (Layout_CountCrossing(*list, u, r->direction) > before) return nullptr;
  Layout_UniteMembers(list, count, stack.data(), static_cast<int>(stack.size()), r, 1);
  return r;
}

}  // namespace

// Marking comes first because the merging pass skips level 4, both as a start and as a stack
// member. Regions that already look like whole characters, by their profile or by a matching
// neighbour, are left alone. When memory fails, merges already made remain in the list.
int32_t Layout_MergeFragmentRows(const LineCanvas& img, int d, LayoutRegion** list,
                                 int16_t* count) {
  try {
    // Stops at the first row that is marked, so one call marks at most one row.
    for (LayoutRegion* r = *list; r != nullptr; r = r->next)
      if (r->direction == d && r->level != 4 && Thick(r->Box()) <= 34 && Wd(r->Box()) <= 79 &&
          MarkFragmentRow(r))
        break;
    const int extent = Extent(img, d);
    for (LayoutRegion* r = *list; r != nullptr;) {
      const CardBox b = r->Box();
      const bool small = (Wd(b) <= 60 && Ht(b) <= 100) || (Ht(b) <= 60 && Wd(b) <= 100);
      if (r->direction != d || r->level == 4 || !small) {
        r = r->next;
        continue;
      }
      int32_t rc = 0;
      const bool regular = RegularCharacters(img, r, d, &rc);
      if (rc != 0) return rc;
      if (regular || MatchesNeighbour(r)) {
        r = r->next;
        continue;
      }
      LayoutRegion* kept = MergeFragment(list, count, r, extent);
      // The merge may have removed r's old neighbours, so the next pointer is read from the kept
      // region afterwards.
      r = kept != nullptr ? kept->next : r->next;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
}

namespace {

// Two tolerances by size. With both sides under 100, the width may lie between half and 1.6 times
// the height: 60 by 40 passes (1200 < 1280), 66 by 40 does not. With both under 160 it must lie
// between 0.7 and 1.3 times the height.
bool NearSquare(const CardBox& b) {
  const int w = Wd(b), h = Ht(b);
  if (2 * w < 200 && 2 * h < 200 && h < 2 * w && 20 * w < 30 * h + 2 * h) return true;
  return w < 160 && h < 160 && h > 0 && 10 * w > 7 * h && 10 * w < 13 * h;
}

// Member boxes in the other direction's frame (a region already in that
// direction is stored so; any other is exchanged).
CardBox InFrame(const LayoutRegion* r, int dd) { return FrameBox(r, dd); }

// Decides whether the members, in list order, form one line in direction dd. The order matters
// because the later tests compare each member with the one before it. The caller passes at least
// two members.
bool SquarePartsFit(const std::vector<LayoutRegion*>& m, int dd) {
  const int n = static_cast<int>(m.size());
  std::vector<CardBox> b;
  int already = 0;
  for (const LayoutRegion* r : m) {
    b.push_back(InFrame(r, dd));
    already += r->direction == dd;
  }
  const auto sq = [](const CardBox& x) {
    return 10 * Wd(x) > 7 * Ht(x) && 10 * Wd(x) < 13 * Ht(x);
  };
  // At most one member still has the other direction. If it is roughly square it is accepted at
  // once; otherwise each thickness must be within an eighth of the smaller one: 40 and 44 pass (32
  // <= 40), 40 and 46 fail (48 > 40).
  if (already >= n - 1) {
    for (int i = 0; i < n; ++i)
      if (m[i]->direction != dd && sq(b[i])) return true;
    const int t0 = Thick(b[0]);
    for (int i = 1; i < n; ++i)
      if (8 * std::abs(Thick(b[i]) - t0) > std::min(Thick(b[i]), t0)) return false;
    return true;
  }
  // Starting from a square box, each following member must be square with a similar thickness, or
  // similar in thickness and close by. Thicknesses 40 and 48 allow a difference of 13 for a square
  // box and 11 otherwise. Chains of more than seven members may contain two misfits.
  if (sq(b[0])) {
    int fail = 0;
    for (int i = 1; i < n; ++i) {
      const int t1 = Thick(b[i - 1]), t2 = Thick(b[i]);
      const int dt = std::abs(t1 - t2);
      const bool counts = (sq(b[i]) && dt <= (t1 + t2) / 8 + 2) ||
                          (dt <= (t1 + t2) / 8 && Gap(b[i - 1], b[i]) < std::min(t2, 60));
      fail += !counts;
    }
    return fail == 0 || (n > 7 && fail <= 2);
  }
  if (n <= 2) return false;
  const int mx = std::max(Wd(b[n - 1]), Thick(b[n - 1]));
  int good = 0;
  int bad = 0;
  for (int i = 1; i < n; ++i) {
    // Pairs that differ too much in thickness do not vote at all. The others count as good when
    // the gap is below 1.5 times the larger side of the previous box, capped at 60: for a side of
    // 30 that means below 45.
    if (2 * std::abs(Thick(b[i]) - Thick(b[i - 1])) > mx) continue;
    const int larger = std::max(Wd(b[i - 1]), Thick(b[i - 1]));
    if (2 * Gap(b[i - 1], b[i]) < std::min(3 * larger, 120)) {
      ++good;
    } else {
      ++bad;
    }
  }
  return good >= 2 && bad <= 2;
}

// Gathers neighbours on both sides of r as a line in the direction opposite to r's. Each one is
// compared with the member taken before it, and the first refusal ends that side. Level 1, which a
// successful merge sets, keeps a finished line from being absorbed as a neighbour.
LayoutRegion* MergeSquareParts(LayoutRegion** list, int16_t* count, LayoutRegion* r, int d) {
  const int dd = r->direction == 1 ? 0 : 1;
  static_cast<void>(d);
  auto takes = [&](const LayoutRegion* q, const CardBox& prev) {
    if (q->level == 1) return false;
    const CardBox qb = InFrame(q, dd);
    if (Wd(qb) <= 20 || Ht(qb) <= 20) return false;
    const int o = RangeOverlap(prev.top, prev.bottom, qb.top, qb.bottom);
    if (2 * o <= std::max(Thick(prev), Thick(qb))) return false;
    const int w = Wd(q->Box()), h = Ht(q->Box());
    return q->direction == dd || (w < 160 && h < 160 && std::abs(w - h) < 80);
  };
  std::vector<LayoutRegion*> before;
  std::vector<LayoutRegion*> after;
  CardBox prev = InFrame(r, dd);
  for (LayoutRegion* q = r->prev; q != nullptr && takes(q, prev); q = q->prev) {
    before.push_back(q);
    prev = InFrame(q, dd);
  }
  prev = InFrame(r, dd);
  for (LayoutRegion* q = r->next; q != nullptr && takes(q, prev); q = q->next) {
    after.push_back(q);
    prev = InFrame(q, dd);
  }
  std::vector<LayoutRegion*> m(before.rbegin(), before.rend());
  m.push_back(r);
  m.insert(m.end(), after.begin(), after.end());
  if (m.size() < 2 || !SquarePartsFit(m, dd)) return nullptr;
  CardBox u = InFrame(m[0], dd);
  for (const LayoutRegion* q : m) u = Union(u, InFrame(q, dd));
  // The first member in list order survives, so r itself may be dropped and the caller must go on
  // from the returned region. The union is in the frame of dd, hence the new direction is stored
  // along with the box.
  LayoutRegion* keep = m[0];
  for (size_t i = 1; i < m.size(); ++i) {
    Layout_DropRegion(list, m[i]);
    --*count;
  }
  keep->direction = dd;
  keep->SetBox(u);
  keep->level = 1;
  return keep;
}

// Joins a flat piece with an upright one next to it in its row. For a piece 50 wide and 10 high,
// the neighbour must be 30 to 70 high and extend beyond it both above and below, by more than 15
// if it comes before r in the row and by more than 10 if after.
LayoutRegion* MergeFlatPart(LayoutRegion** list, int16_t* count, LayoutRegion* r) {
  LayoutRegion* row[256];
  const int n = Layout_CollectRowNeighbours(r, 2, row, 256);
  int at = 0;
  while (at < n && row[at] != r) ++at;
  const CardBox b = r->Box();
  const int h = Ht(b);
  const int w = Wd(b);
  for (int side = 0; side < 2; ++side) {
    const int k = side == 0 ? at - 1 : at + 1;
    if (k < 0 || k >= n || row[k]->pieces != nullptr) continue;
    const CardBox nb = FrameBox(row[k], r->direction);
    const int reach = side == 0 ? 3 * h : 2 * h;  // 1.5h and h, doubled
    if (2 * (b.top - nb.top) > reach && 2 * (nb.bottom - b.bottom) > reach &&
        std::abs(Ht(nb) - w) <= 2 * h) {
      LayoutRegion* members[2] = {r, row[k]};
      Layout_UniteMembers(list, count, members, 2, r, 1);
      return r;
    }
  }
  return nullptr;
}

}  // namespace

int32_t Layout_MergeCharacterParts(const LineCanvas& img, int d, LayoutRegion** list,
                                   int16_t* count) {
  try {
    for (LayoutRegion* r = *list; r != nullptr;) {
      const CardBox b = r->Box();
      const int w = Wd(b), h = Ht(b);
      LayoutRegion* kept = nullptr;
      if (w > 11 && h > 11) {
        if (NearSquare(b)) kept = MergeSquareParts(list, count, r, d);
        // With h above 11 this leaves pieces 12 to 19 high and more than three times as wide.
        // NearSquare never accepts such a shape, so a region takes at most one of the two routes.
        if (kept == nullptr && r->direction == 0 && 40 < 2 * w && 2 * w < 200 && 2 * h < 40 && w > 3 * h)
          kept = MergeFlatPart(list, count, r);
      }
      r = kept != nullptr ? kept->next : r->next;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
}

namespace {

// Returns r and its accepted neighbours in list order. Gaps and heights are measured against r,
// not the last member taken, and the first refusal ends a side.
std::vector<LayoutRegion*> CollectRowMembers(LayoutRegion* r) {
  const CardBox b = r->Box();
  const int t = Ht(b);
  auto takes = [&](const LayoutRegion* q) {
    if (q->pieces != nullptr || q->direction != r->direction) return false;
    const CardBox qb = q->Box();
    if (Gap(b, qb) >= 3 * t) return false;
    if (Layout_SameLineBand(b, qb)) return true;
    const int tq = Ht(qb);
    const int offset = std::abs((qb.top + qb.bottom) - (b.top + b.bottom)) / 2;
    // Second chance for boxes outside the strict band: the centres may differ by an eighth of the
    // candidate's height, and the heights by less than twice the smaller. With r 30 high, 80
    // passes (50 < 60) and 90 does not.
    return tq >= 20 && Layout_OverlapFourFifthsOfShorter(b, qb) && 8 * offset <= tq &&
           std::abs(tq - t) < 2 * std::min(tq, t);
  };
  std::vector<LayoutRegion*> before;
  for (LayoutRegion* q = r->prev; q != nullptr && takes(q); q = q->prev) before.push_back(q);
  std::vector<LayoutRegion*> m(before.rbegin(), before.rend());
  m.push_back(r);
  for (LayoutRegion* q = r->next; q != nullptr && takes(q); q = q->next) m.push_back(q);
  return m;
}

}  // namespace

// Level 19 regions are ignored, so a caller can mark the regions it wants to join and then test
// their union against the rest. Overlaps of up to 2 in either direction are tolerated.
int Layout_AnyRegionOverlaps(const LayoutRegion* list, const CardBox& u, int d) {
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    if (r->level == 19) continue;
    const CardBox b = FrameBox(r, d);
    if (RangeOverlap(b.left, b.right, u.left, u.right) > 2 && RangeOverlap(b.top, b.bottom, u.top, u.bottom) > 2)
      return 1;
  }
  return 0;
}

int32_t Layout_JoinSplitLines(const LineCanvas& img, LayoutRegion** list, int16_t* count) {
  try {
    for (LayoutRegion* r = *list; r != nullptr;) {
      const CardBox b = r->Box();
      const int t = Ht(b);
      const int l = Wd(b);
      const int E = Extent(img, r->direction);
      LayoutRegion* kept = nullptr;
      if ((t < 80 && (l < 5 * t || 4 * l < E)) || (t < 160 && l < 160)) {
        std::vector<LayoutRegion*> m = CollectRowMembers(r);
        CardBox u = m[0]->Box();
        for (const LayoutRegion* q : m) u = Union(u, q->Box());
        const int L = Wd(u);
        bool merge = false;
        if (m.size() == 2 && !m[0]->aligned && !m[1]->aligned) {
          const CardBox a = m[0]->Box(), c = m[1]->Box();
          const int g = Gap(a, c);
          const bool apart = std::abs(a.top - c.top) > 5 && std::abs(a.bottom - c.bottom) > 5;
          // For t = 30, a gap below 20 joins and one of 60 or more does not. From 30 to 59 the
          // union must exceed two thirds of the image extent; from 20 to 29 it is enough that the
          // tops or the bottoms agree within 5.
          merge = !((3 * L <= 2 * E || 2 * t <= g) && 3 * g >= 2 * t && (g >= t || apart));
        } else if (m.size() == 3) {
          const int g1 = Gap(m[0]->Box(), m[1]->Box());
          const int g2 = Gap(m[1]->Box(), m[2]->Box());
          const int aligned = m[0]->aligned + m[1]->aligned + m[2]->aligned;
          merge = g1 < 2 * t && g2 < 2 * t && 3 * L > 2 * E && aligned <= 1;
        }
        // The union may cross no more regions than it has members, otherwise it would swallow a
        // foreign one.
        if (merge && Layout_CountCrossing(*list, u, r->direction) <= static_cast<int>(m.size())) {
          Layout_UniteMembers(list, count, m.data(), static_cast<int>(m.size()), m[0], m[0]->level);
          kept = m[0];
        }
      }
      // Second attempt for a single boxy region, with a length between 0.5 and 1.5 times its
      // height. It may join a neighbour in the same band at a gap of up to five heights, provided
      // the union overlaps no other region.
      if (kept == nullptr && !r->aligned && l >= 21 && l <= 119 && t >= 21 && t <= 119 &&
          t < 2 * l && 2 * l < 3 * t) {
        for (LayoutRegion* n : {r->prev, r->next}) {
          if (n == nullptr || n->direction != r->direction) continue;
          const CardBox nb = n->Box();
          if (!Layout_SameLineBand(b, nb) || Gap(b, nb) >= 5 * t) continue;
          if (n->aligned && !(nb.top - b.top < 6 && nb.bottom - b.bottom < 6)) continue;
          // Both marks must be set before the overlap test, which would otherwise find the two
          // regions themselves inside their union.
          r->level = 19;
          n->level = 19;
          const CardBox u = Union(b, nb);
          if (!Layout_AnyRegionOverlaps(*list, u, r->direction)) {
            LayoutRegion* members[2] = {r, n};
            Layout_UniteMembers(list, count, members, 2, r, 19);
            kept = r;
          }
          // Only the first suitable neighbour is tried, the previous one before the next.
          break;
        }
      }
      r = kept != nullptr ? kept->next : r->next;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
}

int32_t Layout_JoinLinePieces(const LineCanvas& img, LayoutRegion** list, int16_t* count) {
  try {
    for (LayoutRegion* r = *list; r != nullptr;) {
      const CardBox b = r->Box();
      const LayoutRegion* p = r->prev;
      while (p != nullptr && p->direction != r->direction) p = p->prev;
      LayoutRegion* kept = nullptr;
      // Starts only at a region that opens a line: the nearest earlier region of the same
      // direction must end at or above its top.
      if ((p == nullptr || p->bottom <= b.top) && Ht(b) + 1 < 120 && Wd(b) + 1 < 5 * (Ht(b) + 1)) {
        LayoutRegion* buf[256];
        const int n = Layout_CollectRowNeighbours(r, 0, buf, 256);
        // Counts the leading pieces whose tops change by at most 4 from one to the next, so a
        // slanted line may drift further in total: tops 100, 103, 106, 112 give three. The bottoms
        // are tried only when the tops give no pair.
        int k = 1;
        while (k < n && std::abs(buf[k]->top - buf[k - 1]->top) <= 4) ++k;
        if (k == 1) {
          while (k < n && std::abs(buf[k]->bottom - buf[k - 1]->bottom) <= 4) ++k;
        }
        if (k >= 2) {
          CardBox u = buf[0]->Box();
          for (int i = 0; i < k; ++i) u = Union(u, buf[i]->Box());
          if (Layout_CountCrossing(*list, u, r->direction) <= k) {
            Layout_UniteMembers(list, count, buf, k, buf[0], buf[0]->level);
            kept = buf[0];
          }
        }
      }
      // After a join the scan resumes behind the surviving first piece, which need not be r.
      r = kept != nullptr ? kept->next : r->next;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
}
