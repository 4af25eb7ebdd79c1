// Reading order and merging of line fragments. From the frame step on, the
// boxes of vertical lines are held with x and y exchanged so that every rule
// speaks of horizontal lines; they stay exchanged on return.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

// Layout_MergeAndOrderLines drives this code: it sorts the list, puts vertical lines in the
// exchanged frame, marks aligned stacks, and then merges fragments in passes from rows down to
// small leftovers. Most passes look at prev and next, so they depend on the sorted order.
// Candidate unions are generally checked with Layout_CountCrossing for lines that do not belong,
// then carried out by Layout_UniteMembers, which keeps list and count in step. The fields level
// and aligned carry decisions from one pass to the next.
long Area(const CardBox& b) { return static_cast<long>(Wd(b)) * Ht(b); }
long Intersection(const CardBox& a, const CardBox& b) {
  const int w = RangeOverlap(a.left, a.right, b.left, b.right);
  const int h = RangeOverlap(a.top, a.bottom, b.top, b.bottom);
  // Without this exit two negative overlaps would multiply into a positive area. Boxes that merely
  // touch give 0, which fails both cover tests.
  if (w < 0 || h < 0) return -1;
  return static_cast<long>(w) * h;
}

}  // namespace

// Measured against the smaller box: areas of 300 and 900 need an intersection above 200.
int Layout_CoverTwoThirds(const CardBox& a, const CardBox& b) {
  const long i = Intersection(a, b);
  return i >= 0 && 3 * i > 2 * std::min(Area(a), Area(b));
}

int Layout_CoverFourFifths(const CardBox& a, const CardBox& b) {
  const long i = Intersection(a, b);
  return i >= 0 && 5 * i > 4 * std::min(Area(a), Area(b));
}

// Counts the regions that largely share box or run through it. The members of a planned union are
// in the list too, so callers compare the result with the number of members: anything above that
// is a foreign line.
int Layout_CountCrossing(const LayoutRegion* list, const CardBox& box, int d) {
  int n = 0;
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    const CardBox b = FrameBox(r, d);
    // Specks under 21 both ways cannot count, so the result may be lower than the number of
    // members.
    const bool sized = !(Wd(b) < 21 && Ht(b) < 21);
    const bool crosses = RangeOverlap(b.left, b.right, box.left, box.right) > 2 &&
                         RangeOverlap(b.top, b.bottom, box.top, box.bottom) > 2 &&
                         (Wd(b) > 40 || Ht(b) > 40);
    if ((sized && Layout_CoverTwoThirds(b, box)) || crosses) ++n;
  }
  return n;
}

void Layout_UniteMembers(LayoutRegion** list, int16_t* count, LayoutRegion** members, int n,
                         LayoutRegion* keep, int16_t state) {
  const int d = keep->direction;
  // The union starts from keep itself, so members may leave it out. Boxes are read before the
  // first removal, and callers go on from keep, since the other members have left the list.
  CardBox u = keep->Box();
  for (int i = 0; i < n; ++i) u = Union(u, FrameBox(members[i], d));
  keep->SetBox(u);
  keep->level = state;
  for (int i = 0; i < n; ++i)
    if (members[i] != keep) {
      Layout_DropRegion(list, members[i]);
      --*count;
    }
}

void Layout_SortReadingOrder(LayoutRegion** list, int d) {
  // The exchange covers regions of both directions and is undone at the end, so boxes leave as
  // they came, in image coordinates.
  if (d == 1)
    for (LayoutRegion* r = *list; r != nullptr; r = r->next) ExchangeBox(r);
  LayoutRegion* sorted = nullptr;
  LayoutRegion* last = nullptr;
  for (LayoutRegion* r = *list; r != nullptr;) {
    LayoutRegion* next = r->next;
    LayoutRegion* after = nullptr;
    // Insertion sort: the sorted part is searched from its end for the nearest region that must
    // come before r. If there is none, r goes to the head.
    for (LayoutRegion* s = last; s != nullptr; s = s->prev) {
      const int T = s->top, B = s->bottom, L = s->left;
      // The region s lies in an earlier row when r starts no higher than the lower third of s and
      // ends below it: for s from 10 to 40, r must start at 30 or lower down.
      if (B - (B - T) / 3 <= r->top && B < r->bottom) {
        after = s;
        break;
      }
      const int overlap = std::min<int>(r->bottom, B) - std::max<int>(r->top, T);
      // Same row: they share more than a third of the shorter height, and s begins further left.
      if (3 * overlap > std::min(Ht(r->Box()), B - T) && L < r->left) {
        after = s;
        break;
      }
    }
    // Clears old states, because the merges read level 3 as a refusal.
    r->level = 0;
    InsertAfter(&sorted, after, r);
    // Also covers the first region, when after and last are both null.
    if (after == last) last = r;
    r = next;
  }
  *list = sorted;
  if (d == 1)
    for (LayoutRegion* r = *list; r != nullptr; r = r->next) ExchangeBox(r);
}

namespace {

// Q continues a row: its predecessor overlaps it across and lies close.
bool ContinuesRow(const LayoutRegion* q, int reach) {
  const LayoutRegion* p = q->prev;
  if (p == nullptr) return false;
  const CardBox a = FrameBox(p, q->direction);
  const CardBox b = q->Box();
  // There is no lower bound: a predecessor that reaches past the start of q gives a negative
  // distance and counts as near.
  return Layout_OverlapThreeQuartersOfShorter(a, b) && b.left - a.right < reach;
}

}  // namespace

void Layout_MarkAlignedStacks(const LineCanvas& img, int d, LayoutRegion* list) {
  const int E = d == 1 ? img.height : img.width;
  for (LayoutRegion* r = list; r != nullptr; r = r->next) {
    const CardBox rb = r->Box();
    const int h = Ht(rb);
    if (r->aligned || Wd(rb) <= 2 * h) continue;
    // Only regions that begin a row can start or join a stack, so words further along a row do not
    // pass for stacked lines.
    if (ContinuesRow(r, std::min(2 * h, 80))) continue;
    std::vector<LayoutRegion*> stack{r};
    for (LayoutRegion* q = r->next; q != nullptr; q = q->next) {
      if (q->aligned || q->direction != r->direction) continue;
      const CardBox qb = q->Box();
      if (ContinuesRow(q, 2 * Ht(qb))) continue;
      const CardBox pb = stack.back()->Box();
      const int below = qb.top - pb.bottom;
      // Each candidate is compared with the last one stacked, but the tolerances come from the
      // first: h = 30 allows a shift of 6 and a distance of 0 to 59 below.
      if (std::abs(qb.left - pb.left) <= std::min(h / 5, 8) && Wd(qb) > 2 * Ht(qb) && Ht(qb) > 20 &&
          below >= 0 && below <= 2 * h - 1)
        stack.push_back(q);
    }
    int widest = 0;
    for (const LayoutRegion* m : stack) widest = std::max(widest, Wd(m->Box()));
    // Three lines are proof enough; two need one that spans at least 40 percent of the extent, 400
    // of 1000. The mark keeps these lines out of most later pairings.
    if (stack.size() >= 3 || (stack.size() == 2 && 5 * widest >= 2 * E))
      for (LayoutRegion* m : stack) m->aligned = 1;
  }
}

// Walks outward from line in both directions and stops at the first region refused, so the result
// is one unbroken stretch of the list.
int Layout_CollectRowNeighbours(LayoutRegion* line, int mode, LayoutRegion** out, int room) {
  const int d = line->direction;
  const CardBox lb = line->Box();
  CardBox grown = lb;
  std::vector<LayoutRegion*> before;
  std::vector<LayoutRegion*> after;
  auto take = [&](LayoutRegion* r) -> bool {
    // Mode 2 measures against the line itself and accepts regions of another direction or with
    // pieces, unlike the other modes.
    if (mode == 2) {
      const CardBox b = FrameBox(r, d);
      return Layout_OverlapThreeQuartersOfShorter(lb, b);
    }
    if (r->pieces != nullptr || r->direction != d) return false;
    const CardBox b = r->Box();
    if (mode == 1) {
      // Level 3 marks a member that an earlier row merge found not to match its predecessor; it
      // ends the walk.
      if (r->level == 3) return false;
      const int o = RangeOverlap(grown.top, grown.bottom, b.top, b.bottom);
      if (!((o >= 0 && 2 * o > std::max(Ht(grown), Ht(b))) || Layout_OverlapFourFifthsOfShorter(grown, b)))
        return false;
      // The row box grows with each member, and the backward walk comes first, so later regions
      // are measured against the row found so far.
      grown = Union(grown, b);
      return true;
    }
    // Mode 0.
    if (RangeOverlap(lb.top, lb.bottom, b.top, b.bottom) < 0) return false;
    if (Gap(lb, b) >= 5 * Thick(lb)) return false;
    if (Wd(b) >= 5 * Thick(b)) return false;
    return Thick(b) >= 21 && Thick(lb) >= 21;
  };
  for (LayoutRegion* r = line->prev; r != nullptr && take(r); r = r->prev) before.push_back(r);
  for (LayoutRegion* r = line->next; r != nullptr && take(r); r = r->next) after.push_back(r);
  // The backward walk collected the nearest region first; reversing it restores list order.
  std::vector<LayoutRegion*> all(before.rbegin(), before.rend());
  all.push_back(line);
  all.insert(all.end(), after.begin(), after.end());
  if (mode == 1 && all.size() >= 2) {
    for (size_t i = 1; i < all.size(); ++i) {
      const CardBox a = all[i - 1]->Box();
      const CardBox b = all[i]->Box();
      // Neighbours sharing more than 40 lengthwise are not side by side, so the row falls back to
      // the line alone.
      if (RangeOverlap(a.left, a.right, b.left, b.right) > 40) {
        all = {line};
        break;
      }
    }
  }
  if (mode == 0) {
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const CardBox a = all[i]->Box();
        const CardBox b = all[j]->Box();
        // In mode 0 a single pair that overlaps lengthwise voids the whole row.
        if (RangeOverlap(a.left, a.right, b.left, b.right) >= 0) return 0;
      }
  }
  const int n = std::min(static_cast<int>(all.size()), room);
  for (int i = 0; i < n; ++i) out[i] = all[i];
  return n;
}

int Layout_PairFitsRow(const CardBox& a, const CardBox& b, int extent) {
  const int t1 = Thick(a), t2 = Thick(b);
  const int l1 = Wd(a), l2 = Wd(b);
  const int g = Gap(a, b);
  const int dt = std::abs(t1 - t2);
  const int edges = std::abs(a.top - b.top) + std::abs(a.bottom - b.bottom);
  // Thicknesses 36 and 40 differ by 4, within min(76 / 12, 10) = 6. The edge test below then
  // allows a total offset under 24, as 3 * edges must stay below 72.
  const bool similar = dt <= std::min((t1 + t2) / 12, 10) ||
                       (t1 < 40 && t2 < 40 && 3 * dt < t1 && 2 * (l1 + l2) < extent);
  if (similar && g < t1 + t2 && 3 * edges < std::min(2 * std::min(t1, t2), 180)) return 1;
  const auto square = [](int l, int t) { return 5 * l >= 4 * t && 5 * l <= 6 * t; };
  // A nearly square partner, with length within a fifth of its thickness, may stand further off,
  // and its edges are not compared.
  return (square(l1, t1) || square(l2, t2)) && 5 * dt < std::max(t1, t2) && 2 * g < 3 * (t1 + t2);
}

int Layout_PairFitsCharacter(const CardBox& a, const CardBox& b, int extent) {
  const int t1 = Thick(a), t2 = Thick(b);
  const int l1 = Wd(a), l2 = Wd(b);
  const int g = Gap(a, b);
  const int dt = std::abs(t1 - t2);
  const int edges = std::abs(a.top - b.top) + std::abs(a.bottom - b.bottom);
  if (6 * dt <= t1 + t2 && g < t1 + t2 && 3 * edges < std::min(2 * std::min(t1, t2), 180)) return 1;
  const auto square = [](int l, int t) { return 5 * l >= 4 * t && 5 * l <= 6 * t; };
  // Refuses only when thickness and length both differ by a fifth or more: 40 by 40 beside 44 long
  // and 52 thick still passes, because the lengths are close.
  const bool bothDiffer = 5 * dt >= std::max(t1, t2) && 5 * std::abs(l1 - l2) >= std::max(l1, l2);
  return (square(l1, t1) || square(l2, t2)) && !bothDiffer && 2 * g < 3 * (t1 + t2);
}

int Layout_UnionCoversLongLine(const LayoutRegion* list, const CardBox& u, const LayoutRegion* a,
                               const LayoutRegion* b) {
  // Unions up to 200 long are never refused here; beyond that, another region thicker than 20 with
  // over half its area inside u blocks the merge.
  if (Wd(u) <= 200) return 0;
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    if (r == a || r == b) continue;
    const CardBox rb = FrameBox(r, a->direction);
    if (Thick(rb) <= 20) continue;
    if (2 * Intersection(rb, u) > Area(rb)) return 1;
  }
  return 0;
}

namespace {

bool GapFitsRow(const LineCanvas& img, LayoutRegion* a, LayoutRegion* b) {
  const CardBox x = a->Box(), y = b->Box();
  const int g = Gap(x, y);
  const int mean = (Thick(x) + Thick(y)) / 2;
  const int extent = a->direction == 1 ? img.height : img.width;
  // With a mean thickness of 30 a gap of 150 is allowed, but only 90 once the union would fill
  // over two thirds of the extent.
  if (3 * Wd(Union(x, y)) > 2 * extent) return g <= 3 * mean;
  return g <= 5 * mean;
}

// Merges a stretch of row members; returns the kept member or null.
LayoutRegion* UniteRun(const LineCanvas& img, LayoutRegion** list, int16_t* count,
                       std::vector<LayoutRegion*>& row, size_t first, size_t last) {
  const int n = static_cast<int>(last - first + 1);
  if (n < 2) return nullptr;
  CardBox u = row[first]->Box();
  for (size_t i = first; i <= last; ++i) u = Union(u, row[i]->Box());
  // More regions than members means that the union would swallow a line outside the row.
  if (Layout_CountCrossing(*list, u, row[first]->direction) > n) return nullptr;
  if (n == 2 && !GapFitsRow(img, row[first], row[last])) return nullptr;
  // Level 3 passes to the united line, so mode 1 collection still refuses it as a neighbour.
  int16_t state = 1;
  for (size_t i = first; i <= last; ++i)
    if (row[i]->level == 3) state = 3;
  LayoutRegion* keep = row[first];
  Layout_UniteMembers(list, count, &row[first], n, keep, state);
  return keep;
}

bool NearSquareMember(const CardBox& b) {
  const int l = Wd(b), t = Thick(b);
  return l >= 36 && l <= 159 && t >= 36 && t <= 159 && 2 * t >= l && 2 * t <= 3 * l;
}

}  // namespace

// Returns the region the walk resumes after, or null when nothing merged.
LayoutRegion* Layout_MergeRowNeighbours(const LineCanvas& img, LayoutRegion** list, int16_t* count,
                                        LayoutRegion* line) {
  LayoutRegion* buf[256];
  const int n = Layout_CollectRowNeighbours(line, 1, buf, 256);
  std::vector<LayoutRegion*> row(buf, buf + n);
  if (n < 2) return nullptr;
  bool allAligned = true;
  // Starts at the second member: the row is left alone when those after the first are all aligned,
  // whatever the first one is.
  for (int i = 1; i < n; ++i) allAligned = allAligned && row[i]->aligned;
  if (allAligned) return nullptr;
  const int W = img.width;
  auto smallPair = [](const CardBox& a, const CardBox& b) {
    const int la = Wd(a), lb = Wd(b);
    // The small one is under half the other's length and at most one and a half times its
    // thickness: length 20 beside length 100 with thickness 40 gives 40 < 100 and 40 <= 120.
    return (2 * la < lb && 2 * la <= 3 * Thick(b)) || (2 * lb < la && 2 * lb <= 3 * Thick(a));
  };
  if (n == 2) {
    const CardBox a = row[0]->Box(), b = row[1]->Box();
    const int ta = Thick(a), tb = Thick(b);
    if (ta < 120 && tb < 120 && Gap(a, b) < 2 * std::max(ta, tb) && 2 * std::abs(ta - tb) < ta &&
        smallPair(a, b)) {
      Layout_UniteMembers(list, count, row.data(), 2, row[0], 1);
      return row[0];
    }
  }
  std::vector<bool> brk(n, false);  // break before member i
  int gp = -1;
  for (int i = 1; i < n; ++i) {
    const CardBox a = row[i - 1]->Box(), b = row[i]->Box();
    const int g = Gap(a, b);
    const int t = Thick(a), t2 = Thick(b);
    // Aligned lines are never joined to a neighbour here, nor are members across a gap above a
    // quarter of the image width or 300.
    if (row[i - 1]->aligned || row[i]->aligned || g > std::min(W / 4, 300)) brk[i] = true;
    const int dt = std::abs(t - t2);
    const int edges = std::abs(a.top - b.top) + std::abs(a.bottom - b.bottom);
    if (10 * dt > 3 * std::min(t, t2) || edges > std::min(std::min(t, t2) / 2, 60)) {
      const bool excuse = t < 120 && t2 < 120 && g < 2 * t2 && 2 * dt < t && smallPair(a, b) &&
                          std::min(Wd(a), Wd(b)) > 20;
      if (!excuse) {
        brk[i] = true;
        // Besides the break, the mark ends later mode 1 walks at this region, so the mismatch is
        // not tried again from another line.
        row[i]->level = 3;
      }
    }
    // From the second gap on, each is compared with the one before: after 30, a gap of 100 differs
    // by 70, more than twice 30, and breaks the row if the first member is thinner than 30 and the
    // gap passes the thickness bound.
    if (gp >= 0) {
      if (g > 5 * gp && g > 200) brk[i] = true;
      if (Thick(row[0]->Box()) < gp && g > std::min(t2, 60) &&
          std::abs(g - gp) > 2 * std::min(g, gp))
        brk[i] = true;
    }
    gp = g;
  }
  LayoutRegion* kept = nullptr;
  size_t start = 0;
  // Stretches are merged from the last so that earlier indexes stay valid.
  std::vector<std::pair<size_t, size_t>> stretches;
  for (int i = 1; i <= n; ++i)
    if (i == n || brk[i]) {
      // A single member between two breaks needs no merge.
      if (i - 1 > static_cast<int>(start)) stretches.emplace_back(start, i - 1);
      start = i;
    }
  for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
    if (LayoutRegion* k = UniteRun(img, list, count, row, it->first, it->second)) kept = k;
  // Because of the reverse order this is the earliest merged stretch, so the caller's walk still
  // passes over the later ones.
  if (kept != nullptr) return kept;
  // Nothing has been merged yet, so row still holds live regions. This second try ignores the
  // breaks and looks for a run of nearly square members, such as widely spaced characters.
  size_t first = 0;
  while (first < row.size() && !NearSquareMember(row[first]->Box())) ++first;
  size_t last = first;
  while (last + 1 < row.size()) {
    const CardBox a = row[last]->Box(), b = row[last + 1]->Box();
    const bool alike = NearSquareMember(b) || 5 * std::abs(Wd(a) - Wd(b)) <= Wd(a) ||
                       5 * std::abs(Thick(a) - Thick(b)) <= Thick(a);
    if (!alike) break;
    ++last;
  }
  if (first >= row.size() || last == first) return nullptr;
  const int members = static_cast<int>(last - first + 1);
  // Short runs must also be evenly spaced: after a first gap of 20, a gap of 50 differs by 30 and
  // stays, while 120 differs by 100, over the cap of 80, and ends the run.
  if (members >= 3 && members <= 5) {
    const int g0 = Gap(row[first]->Box(), row[first + 1]->Box());
    for (size_t i = first + 2; i <= last; ++i) {
      const int g = Gap(row[i - 1]->Box(), row[i]->Box());
      if (std::abs(g - g0) > std::min(g, 80)) {
        last = i - 1;
        break;
      }
    }
  }
  return UniteRun(img, list, count, row, first, last);
}

LayoutRegion* Layout_MergeWithRowPartner(const LineCanvas& img, LayoutRegion** list, int16_t* count,
                                         LayoutRegion* line) {
  const int extent = line->direction == 1 ? img.height : img.width;
  // An aligned line looks only at regions after it; others search the whole list, so the partner
  // need not be adjacent.
  for (LayoutRegion* r = line->aligned ? line->next : *list; r != nullptr; r = r->next) {
    if (r == line || r->pieces != nullptr || r->direction != line->direction || r->aligned) continue;
    const CardBox a = line->Box(), b = r->Box();
    if (!Layout_OverlapHalfOfTaller(a, b) || !Layout_PairFitsRow(a, b, extent)) continue;
    const CardBox u = Union(a, b);
    if (Layout_UnionCoversLongLine(*list, u, line, r)) continue;
    // The pair itself accounts for up to two, so a third region in the union stops the merge.
    if (Layout_CountCrossing(*list, u, line->direction) > 2) continue;
    LayoutRegion* members[2] = {line, r};
    Layout_UniteMembers(list, count, members, 2, line, 1);
    return line;
  }
  return nullptr;
}

void Layout_DropCoveredNeighbours(int mode, LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* a = *list; a != nullptr && a->next != nullptr;) {
    LayoutRegion* b = a->next;
    const CardBox x = a->Box();
    const CardBox y = FrameBox(b, a->direction);
    // Only list neighbours are compared, and a region with pieces is never tested as the first of
    // a pair.
    const bool covered = a->pieces == nullptr &&
                         (mode == 0 ? Layout_CoverTwoThirds(x, y) : Layout_CoverFourFifths(x, y));
    if (!covered) {
      a = b;
      continue;
    }
    // The smaller box goes, and on equal areas the earlier one. When b goes, a stays in place and
    // meets its new neighbour.
    if (Area(x) <= Area(y)) {
      Layout_DropRegion(list, a);
      a = b;
    } else {
      Layout_DropRegion(list, b);
    }
    --*count;
  }
}

void Layout_JoinNeighbourPairs(int d, LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* a = *list; a != nullptr && a->next != nullptr;) {
    LayoutRegion* b = a->next;
    const CardBox x = a->Box(), y = b->Box();
    const bool eligible = a->direction == d && b->direction == d && !a->aligned && !b->aligned &&
                          a->pieces == nullptr && b->pieces == nullptr &&
                          Layout_OverlapThreeQuartersOfTaller(x, y);
    // Heights of 20 give a tolerance of 4; from 25 on it is 5.
    const int tol = std::min(std::min(Ht(x), Ht(y)) / 5, 5);
    bool join = false;
    if (eligible && std::abs(x.top - y.top) <= tol && std::abs(x.bottom - y.bottom) <= tol) {
      const auto square = [](const CardBox& c) {
        return 5 * Ht(c) >= 4 * Wd(c) && 5 * Ht(c) <= 6 * Wd(c) && Wd(c) < 120 && Ht(c) < 120;
      };
      // A gap under twice the height is enough; if either box is nearly square and under 120, the
      // gap does not matter.
      join = (y.left - x.right < 2 * Ht(x) || square(x) || square(y)) &&
             Layout_CountCrossing(*list, Union(x, y), d) < 3;
    }
    if (!join) {
      a = b;
      continue;
    }
    // The walk stays on a after a join, so a whole chain of neighbours can be gathered into it.
    LayoutRegion* members[2] = {a, b};
    Layout_UniteMembers(list, count, members, 2, a, a->level);
  }
}

void Layout_AttachSmallToNeighbours(LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* r = *list; r != nullptr;) {
    const CardBox b = r->Box();
    LayoutRegion* host = nullptr;
    if (Wd(b) < 80 && Ht(b) < 80)
      for (LayoutRegion* n : {r->prev, r->next}) {
        if (n == nullptr || n->direction != r->direction) continue;
        const CardBox nb = n->Box();
        // Sums of top and bottom are doubled centres, which avoids halving: for Ht(b) = 20 they
        // may differ by 8, so the centres by 4.
        const int cr = b.top + b.bottom;
        const int cn = nb.top + nb.bottom;
        if (Layout_OverlapFourFifthsOfShorter(nb, b) && Wd(nb) > 10 * Wd(b) && Ht(nb) > Ht(b) &&
            5 * std::abs(cr - cn) <= 2 * Ht(b) && Gap(nb, b) < Wd(b)) {
          host = n;
          break;
        }
      }
    if (host == nullptr) {
      r = r->next;
      continue;
    }
    LayoutRegion* members[2] = {host, r};
    Layout_UniteMembers(list, count, members, 2, host, host->level);
    // r has left the list, so the walk resumes from the host, whichever side it was on.
    r = host->next;
  }
}

int32_t Layout_MergeAndOrderLines(const LineCanvas& img, int hint, LayoutRegion** list,
                                  int16_t* count) {
  try {
    const int d = Layout_MajorityDirection(*list, hint);
    Layout_SortReadingOrder(list, d);
    // Must follow the sort, which works in image coordinates; the steps after it expect the
    // exchanged boxes.
    for (LayoutRegion* r = *list; r != nullptr; r = r->next)
      if (r->direction == 1) ExchangeBox(r);
    Layout_MarkAlignedStacks(img, d, *list);
    int32_t rc = Layout_MergeFragmentRows(img, d, list, count);
    if (rc != 0) return rc;
    for (LayoutRegion* r = *list; r != nullptr;) {
      // Lines with pieces are finished, and a line of half the image width or more does not start
      // a merge, though a shorter one may still take it in.
      if (r->pieces != nullptr || 2 * (Wd(r->Box()) + 1) >= img.width) {
        r = r->next;
        continue;
      }
      LayoutRegion* kept = Layout_MergeRowNeighbours(img, list, count, r);
      if (kept == nullptr) kept = Layout_MergeWithRowPartner(img, list, count, r);
      r = kept != nullptr ? kept->next : r->next;
    }
    // The strict four fifths rule runs before the joins; the looser two thirds rule waits until
    // the joins have formed the final boxes.
    Layout_DropCoveredNeighbours(1, list, count);
    if ((rc = Layout_MergeCharacterParts(img, d, list, count)) != 0) return rc;
    if ((rc = Layout_JoinSplitLines(img, list, count)) != 0) return rc;
    if ((rc = Layout_JoinLinePieces(img, list, count)) != 0) return rc;
    Layout_JoinNeighbourPairs(d, list, count);
    Layout_DropCoveredNeighbours(0, list, count);
    Layout_AttachSmallToNeighbours(list, count);
    return 0;
  } catch (const std::bad_alloc&) {
    // The helpers keep row members in vectors, whose failed allocation ends here as a status code;
    // merges already made stay in the list.
    return kCardNoMemory;
  }
}
