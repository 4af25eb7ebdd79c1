// Splitting of bad lines: side-by-side columns at wide gaps, bands at the
// line pitch, tall lines by character groups, and long drifting lines
// tracked strip by strip into lines made of pieces.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Profiles.h"
#include "layout/BoxChains.h"
#include "layout/Layout.h"
#include "layout/RegionLists.h"

using namespace layout;

namespace {

// Neighbouring strips start 150 - 37 = 113 apart.
constexpr int kStripWidth = 150;
constexpr int kStripOverlap = 37;

// A frame box (along x, across y) back in image coordinates.
CardBox Oriented(int d, int a0, int a1, int c0, int c1) {
  return FromFrame(MakeBox(a0, c0, a1, c1), d);
}

// The count is read while the chain still holds its list, before Release gives that list to the
// caller.
void Hand(RegionChain* chain, LayoutRegion** out, int16_t* count) {
  *count = static_cast<int16_t>(chain->count);
  *out = chain->Release();
}

}  // namespace

// Cuts the box at every gap left after close runs are merged, or at none. A null *parts with
// return 0 means the box stays whole; otherwise the parts keep its full extent across and belong
// to the caller.
int32_t Layout_SplitAtWideGaps(const LineCanvas& img, int d, const CardBox& box,
                               LayoutRegion** parts, int16_t* count) {
  *parts = nullptr;
  *count = 0;
  RunList runs;
  int32_t rc = RunsAlong(img.bits, img.width, d, box, 1, &runs.head, &runs.count);
  if (rc != 0) return rc;
  Layout_MergeCloseRuns(runs.head, 40, &runs.count);
  if (runs.count < 2) return 0;
  const CardBox f = ToFrame(box, d);
  int largest = 0;
  for (const ProfileRun* r = runs.head; r->next != nullptr; r = r->next)
    largest = std::max(largest, r->next->start - r->end);
  bool split = false;
  if (runs.count == 2) {
    const int E = Along(box, d) - 1;
    split = runs.head->next->start - runs.head->end > std::min(3 * E, 120);
  } else {
    split = true;
    // With three or more runs, only the first gap of the largest size is exempt from the test
    // below; a second one just as wide is tested and prevents the split.
    bool seenLargest = false;
    for (const ProfileRun* r = runs.head; r->next != nullptr; r = r->next) {
      const int g = r->next->start - r->end;
      if (g == largest && !seenLargest) {
        seenLargest = true;
        continue;
      }
      // The other gaps may be at most half the largest. Gaps of 100, 45 and 50 give four parts,
      // while 100 and 60 give none, since 120 > 100.
      if (2 * g > largest) split = false;
    }
  }
  if (!split) return 0;
  RegionChain out;
  for (const ProfileRun* r = runs.head; r != nullptr; r = r->next)
    if (out.Add(Oriented(d, f.left + r->start, std::min<int>(f.left + r->end, f.right), f.top, f.bottom), d) == nullptr)
      return kCardNoMemory;
  Hand(&out, parts, count);
  return 0;
}

// Returns 1 on failure too, so *rc has to be looked at before a 1 is believed. A box with no run
// or a single one counts as continuous.
int Layout_IsContinuousLine(const LineCanvas& img, const LayoutRegion* region, int d,
                            int32_t* rc) {
  RunList runs;
  *rc = RunsAlong(img.bits, img.width, d, region->Box(), 1, &runs.head, &runs.count);
  if (*rc != 0 || runs.count <= 1) return 1;
  int largest = 0;
  int sum = 0;
  for (const ProfileRun* r = runs.head; r->next != nullptr; r = r->next) {
    const int g = r->next->start - r->end;
    largest = std::max(largest, g);
    sum += g;
  }
  const int across = Across(region->Box(), d);
  const int along = Along(region->Box(), d);
  // Both the widest gap and the sum of gaps are bounded. For a box 31 across and 201 along, no gap
  // may pass 30 and together they may not pass min(40, 60) = 40.
  return largest <= std::min(across - 1, 40) && sum <= std::min((along - 1) / 5, 2 * (across - 1));
}

// Each strip is cut across into runs, and the runs are linked from strip to strip into chains, so
// a line may drift without being lost. Each chain becomes a line of direction 2 with one piece per
// run; callers put the real direction in afterwards.
int32_t Layout_TrackStrips(const LineCanvas& img, int d, const CardBox& box, LayoutRegion** lines,
                           int16_t* count) {
  *lines = nullptr;
  *count = 0;
  const CardBox f = ToFrame(box, d);
  const int A = f.right - f.left + 1;
  LayoutPtrArray chains{nullptr, 20, 0, 0};
  // Frees the chains and the boxes they took on every return, including the early error ones.
  struct Guard {
    LayoutPtrArray* c;
    ~Guard() { Layout_FreeBoxChains(c); }
  } guard{&chains};
  int o = 0;
  int lastEnd = f.left - 1;
  while (lastEnd < f.right && o < A) {
    int w = kStripWidth;
    // A short remainder is taken into this strip instead of forming a narrow one. From 0 with A =
    // 400 the strips are 0-149, 113-262 and 226-399. A widened strip is the last, because fewer
    // than 250 remained and a1 is clamped to the box.
    if (A - o - w < 100) w += 100;
    const int a0 = f.left + o;
    const int a1 = std::min(f.left + o + w - 1, static_cast<int>(f.right));
    RunList runs;
    int32_t rc = RunsAcross(img.bits, img.width, d, Oriented(d, a0, a1, f.top, f.bottom), 0,
                            &runs.head, &runs.count);
    if (rc != 0) return rc;
    for (const ProfileRun* r = runs.head; r != nullptr; r = r->next) {
      auto* b = new (std::nothrow) CardBox(MakeBox(a0, f.top + r->start, a1, std::min<int>(f.top + r->end, f.bottom)));
      if (b == nullptr) return kCardNoMemory;
      if ((rc = Layout_AddBoxToChains(&chains, b, (b->top + b->bottom) / 2)) != 0) {
        delete b;  // a box no chain took is still ours
        return rc;
      }
    }
    // Centres are set once per strip, after its last run has been placed, and so before the next
    // strip's runs look for a chain.
    Layout_SetChainCentres(&chains);
    lastEnd = a1;
    o = o + w - kStripOverlap;
  }
  RegionChain out;
  for (int k = 0; k < chains.count; ++k) {
    const auto* chain = static_cast<const BoxChain*>(chains.items[k]);
    LayoutRegion* line = out.Add(FromFrame(chain->bounds, d), 2);
    if (line == nullptr) return kCardNoMemory;
    CardBox u{};
    for (int i = 0; i < chain->boxes.count; ++i) {
      CardBox p = *static_cast<const CardBox*>(chain->boxes.items[i]);
      // All pieces but the chain's last give up the overlap on their right, so 0-149 becomes 0-112
      // and meets the next strip at 113. The max keeps a short piece from turning inside out.
      if (chain->boxes.count > 1 && i + 1 < chain->boxes.count)
        p.right = static_cast<int16_t>(std::max<int>(p.left, p.right - kStripOverlap));
      u = i == 0 ? p : Union(u, p);
      RegionPiece* piece = Layout_NewPiece(FromFrame(p, d));
      if (piece == nullptr) return kCardNoMemory;
      Layout_AppendPiece(line, piece);
    }
    // The box from the chain's bounds is replaced by the union of the trimmed pieces, so that box
    // and pieces agree.
    line->SetBox(FromFrame(u, d));
  }
  Hand(&out, lines, count);
  return 0;
}

namespace {

std::vector<CardBox> FramePieces(const LayoutRegion* line, int d) {
  std::vector<CardBox> v;
  for (const RegionPiece* p = line->pieces; p != nullptr; p = p->next)
    v.push_back(ToFrame(MakeBox(p->left, p->top, p->right, p->bottom), d));
  return v;
}

void SetPiece(RegionPiece* p, const CardBox& b) {
  p->left = b.left;
  p->top = b.top;
  p->right = b.right;
  p->bottom = b.bottom;
}

// Must follow changes to pieces, or the line's box goes stale. A line without pieces keeps the box
// it has.
void BoxFromPieces(LayoutRegion* line) {
  if (line->pieces == nullptr) return;
  CardBox u = MakeBox(line->pieces->left, line->pieces->top, line->pieces->right, line->pieces->bottom);
  for (const RegionPiece* p = line->pieces; p != nullptr; p = p->next)
    u = Union(u, MakeBox(p->left, p->top, p->right, p->bottom));
  line->SetBox(u);
}

// Cuts a part of a region into lines by projection, appending them.
int32_t ProjectPart(const LineCanvas& img, const CardBox& part, int d, RegionChain* out) {
  // The temporary region stands in no list, so the projection finds no neighbours and cannot join
  // two runs into one here.
  LayoutRegion tmp{};
  tmp.SetBox(part);
  tmp.direction = d;
  LayoutRegion* lines = nullptr;
  int16_t n = 0;
  int16_t t = 0;
  const int32_t rc = Layout_LinesByProjection(img, &tmp, d, &lines, &n, &t);
  RegionChain got;
  got.Adopt(lines);
  out->TakeAll(&got);
  return rc;
}

// Re-cuts a window of a tracked region where strips could not tell lines
// apart; *done when the region was split there.
int32_t RepairStripWindows(const LineCanvas& img, const CardBox& region, int d,
                           const LayoutRegion* tracked, int n, RegionChain* out, bool* done) {
  *done = false;
  const CardBox f = ToFrame(region, d);
  std::vector<int16_t> thick;
  for (const LayoutRegion* l = tracked; l != nullptr; l = l->next)
    for (const CardBox& p : FramePieces(l, d)) thick.push_back(static_cast<int16_t>(p.bottom - p.top + 1));
  int16_t m = 0;
  int16_t members = 0;
  int32_t rc = Layout_ClusterMean(thick.data(), static_cast<int>(thick.size()), &m, &members);
  if (rc != 0) return rc;
  const int k = n < 10 ? 4 : n / 2;
  // The clustered thickness is trusted only with enough members: 4 for fewer than ten lines, else
  // half the line count. Otherwise m is an even share of the region, such as 90 / 3 = 30.
  const bool strict = members >= k;
  if (!strict) m = static_cast<int16_t>((f.bottom - f.top + 1) / std::max(n, 1));
  int w0 = -1;
  int w1 = -1;
  for (const LayoutRegion* l = tracked; l != nullptr && w0 < 0; l = l->next) {
    if (l->pieceCount <= 2) continue;
    const std::vector<CardBox> ps = FramePieces(l, d);
    for (size_t i = 1; i < ps.size() && w0 < 0; ++i) {
      // Two successive pieces with the same left edge come from one strip, which means that two
      // runs of that strip fell into a single chain.
      if (ps[i].left != ps[i - 1].left) continue;
      // Within a quarter of m: for m = 30 a thickness of 23 to 37 passes. This keeps specks and
      // merged lines from choosing the window.
      const auto near = [&](const CardBox& b) { return 4 * std::abs(Ht(b) + 1 - m) <= m; };
      if (strict && !(near(ps[i]) && near(ps[i - 1]))) continue;
      // The window reaches one strip width back, to take in the stretch before the doubled strip,
      // but not past the region's start.
      w0 = std::max<int>(ps[i].left - kStripWidth, f.left);
      w1 = ps[i].right;
    }
    // A last piece thicker than n - 1 lines together has probably swallowed its neighbours, so its
    // own strip becomes the window.
    if (w0 < 0 && Ht(ps.back()) + 1 > (n - 1) * m) {
      w0 = ps.back().left;
      w1 = ps.back().right;
    }
  }
  if (w0 < 0) return 0;
  RunList runs;
  // The window across the whole region, cut across (mode 1).
  if ((rc = RunsAcross(img.bits, img.width, d, Oriented(d, w0, w1, f.top, f.bottom), 1, &runs.head,
                       &runs.count)) != 0)
    return rc;
  int G = 0;
  const ProfileRun* at = nullptr;
  for (const ProfileRun* r = runs.head; r != nullptr && r->next != nullptr; r = r->next)
    if (r->next->start - r->end > G) {
      G = r->next->start - r->end;
      at = r;
    }
  // An even share is a weaker estimate than a cluster, so it asks for a gap of at least 6 instead
  // of 5.
  if (at == nullptr || G <= (strict ? 4 : 5)) return 0;
  *done = true;
  // The cut found in the window is applied to the whole length of the region. The gap itself goes
  // to neither half, and each half is then projected on its own.
  const CardBox first = Oriented(d, f.left, f.right, f.top, f.top + at->end);
  const CardBox second = Oriented(d, f.left, f.right, f.top + at->next->start, f.bottom);
  if ((rc = ProjectPart(img, first, d, out)) != 0) return rc;
  return ProjectPart(img, second, d, out);
}

// Bands of one pitch when several strips saw the same stack of lines.
int32_t SplitEqualPitch(const CardBox& region, int d, const LayoutRegion* tracked,
                        RegionChain* out, bool* done) {
  *done = false;
  int total = 0;
  int q = 0;
  std::vector<int16_t> thick;
  for (const LayoutRegion* l = tracked; l != nullptr; l = l->next) {
    const std::vector<CardBox> ps = FramePieces(l, d);
    total += static_cast<int>(ps.size());
    // Pieces of thickness 9 or less are left out of the pitch estimate, though they still count in
    // total.
    for (const CardBox& p : ps)
      if (Ht(p) + 1 > 9) thick.push_back(static_cast<int16_t>(Ht(p) + 1));
    if (ps.size() <= 2 || q >= 2) continue;
    for (size_t i = 1; i < ps.size() && q < 2; ++i) {
      int run = 1;
      // Counts successive pieces of one strip. The first such stack found fixes q, the number of
      // bands, and later lines cannot change it.
      while (i < ps.size() && ps[i].left == ps[i - 1].left) {
        ++run;
        ++i;
      }
      if (run >= 2) q = run;
    }
  }
  if (total <= 3 || q < 2) return 0;
  int16_t m = 0;
  int16_t members = 0;
  const int32_t rc = Layout_ClusterMean(thick.data(), static_cast<int>(thick.size()), &m, &members);
  if (rc != 0 || members <= 2 || m <= 0) return rc;
  const CardBox f = ToFrame(region, d);
  const int across = f.bottom - f.top + 1;
  // The even share must lie within a quarter of the clustered thickness. With 64 across, q = 2 and
  // m = 30, 32 differs by 2 and 8 <= 30 passes.
  if (4 * std::abs(across / q - m) > m) return 0;
  *done = true;
  for (int i = 0; i < q; ++i) {
    const int c0 = f.top + i * m + 1;
    const int c1 = std::min(c0 + m, static_cast<int>(f.bottom));
    if (c0 > c1) break;
    if (out->Add(Oriented(d, f.left, f.right, c0, c1), d) == nullptr) return kCardNoMemory;
  }
  return 0;
}

}  // namespace

void Layout_RepairPieces(const CardBox& region, int d, LayoutRegion* lines) {
  const CardBox f = ToFrame(region, d);
  const int n = CountRegions(lines);
  if (n == 0) return;
  const int across = f.bottom - f.top + 1;
  // A piece may be 1.8 times an even share thick, but never over nine tenths of the region. For
  // 100 across and three lines the limit is min(90, 60) = 60.
  const int limit = std::min(9 * across / 10, 9 * across / (5 * n));
  bool changed = false;
  for (LayoutRegion* l = lines; l != nullptr; l = l->next) {
    // The first piece has none before it and keeps its extent.
    for (RegionPiece* p = l->pieces; p != nullptr; p = p->next) {
      CardBox b = ToFrame(MakeBox(p->left, p->top, p->right, p->bottom), d);
      if (p->prev == nullptr || Ht(b) + 1 <= limit) continue;
      const CardBox before = ToFrame(MakeBox(p->prev->left, p->prev->top, p->prev->right, p->prev->bottom), d);
      // The piece keeps its place along the line and takes its extent across from the piece
      // before. That one has already been corrected, so a good extent carries on through several
      // bad pieces in a row.
      b.top = before.top;
      b.bottom = before.bottom;
      SetPiece(p, FromFrame(b, d));
      changed = true;
    }
    BoxFromPieces(l);
  }
  // One corrected piece is enough to extend all lines to the region's right end. The last piece is
  // moved along with the box so that the two still match.
  if (changed)
    for (LayoutRegion* l = lines; l != nullptr; l = l->next) {
      CardBox b = ToFrame(l->Box(), d);
      b.right = f.right;
      l->SetBox(FromFrame(b, d));
      RegionPiece* last = l->pieces;
      while (last != nullptr && last->next != nullptr) last = last->next;
      if (last != nullptr) {
        CardBox pb = ToFrame(MakeBox(last->left, last->top, last->right, last->bottom), d);
        pb.right = f.right;
        SetPiece(last, FromFrame(pb, d));
      }
    }
  // Pieces are worth keeping only for lines that drift. The lines count as flat if no two
  // successive ones overlap across, and each line of several pieces is at most 80 thick with
  // pieces within a fifth of its thickness: at 40, no piece under 32.
  bool flat = true;
  for (LayoutRegion* l = lines; l != nullptr && flat; l = l->next) {
    const CardBox b = ToFrame(l->Box(), d);
    if (l->next != nullptr) {
      const CardBox nb = ToFrame(l->next->Box(), d);
      if (RangeOverlap(b.top, b.bottom, nb.top, nb.bottom) >= 0) flat = false;
    }
    if (l->pieceCount > 1) {
      const int t = Ht(b) + 1;
      if (t > 80) flat = false;
      for (const CardBox& p : FramePieces(l, d))
        if (5 * std::abs(Ht(p) + 1 - t) > t) flat = false;
    }
  }
  if (!flat) return;
  // Flat lines become plain boxes over the region's whole length. Later code sees null pieces and
  // treats them like projected lines.
  for (LayoutRegion* l = lines; l != nullptr; l = l->next) {
    Layout_FreePieces(l);
    CardBox b = ToFrame(l->Box(), d);
    b.left = f.left;
    b.right = f.right;
    l->SetBox(FromFrame(b, d));
  }
}

// Return 0 with null *lines means that the region should stay as it is, because it has wide gaps
// or fewer than two lines were tracked. Otherwise the first remedy that applies wins: a cut in a
// window, bands of equal pitch, or the tracked lines with their pieces repaired.
int32_t Layout_TrackLinesInStrips(const LineCanvas& img, const LayoutRegion* region, int d,
                                  LayoutRegion** lines, int16_t* count) {
  *lines = nullptr;
  *count = 0;
  int32_t rc = 0;
  if (!Layout_IsContinuousLine(img, region, d, &rc)) return rc;
  if (rc != 0) return rc;
  LayoutRegion* head = nullptr;
  int16_t n = 0;
  if ((rc = Layout_TrackStrips(img, d, region->Box(), &head, &n)) != 0) {
    Layout_FreeRegionList(&head);
    return rc;
  }
  RegionChain tracked;
  tracked.Adopt(head);
  if (tracked.count < 2) return 0;
  RegionChain out;
  bool done = false;
  if ((rc = RepairStripWindows(img, region->Box(), d, tracked.head, tracked.count, &out, &done)) != 0)
    return rc;
  if (!done && (rc = SplitEqualPitch(region->Box(), d, tracked.head, &out, &done)) != 0) return rc;
  if (done) {
    Hand(&out, lines, count);
    return 0;
  }
  Layout_RepairPieces(region->Box(), d, tracked.head);
  // Replaces the 2 that strip tracking left as direction.
  for (LayoutRegion* l = tracked.head; l != nullptr; l = l->next) l->direction = d;
  Hand(&tracked, lines, count);
  return 0;
}

namespace {

struct Group {
  CardBox box;  // frame coordinates
};

// Gives one box per run along the text, not yet joined into groups. The vector may throw
// std::bad_alloc, which the caller turns into kCardNoMemory.
int32_t GroupBoxes(const LineCanvas& img, const CardBox& region, int d, std::vector<Group>* groups,
                   int* runCount) {
  RunList runs;
  const int32_t rc = RunsAlong(img.bits, img.width, d, region, 1, &runs.head, &runs.count);
  if (rc != 0) return rc;
  *runCount = runs.count;
  const CardBox f = ToFrame(region, d);
  for (const ProfileRun* r = runs.head; r != nullptr; r = r->next) {
    CardBox b = Oriented(d, f.left + r->start, std::min<int>(f.left + r->end, f.right), f.top, f.bottom);
    // Tightening needs image coordinates, hence the way there and back. After it the box's
    // thickness is that of the characters and no longer that of the region.
    TightenToInk(img.bits, img.width, &b);
    groups->push_back({ToFrame(b, d)});
  }
  return 0;
}

int GroupThick(const CardBox& b) { return b.bottom - b.top + 1; }
int Long(const CardBox& b) { return b.right - b.left + 1; }

// More than one run across means that the box holds lines stacked on each other.
int32_t CountAcrossRuns(const LineCanvas& img, const CardBox& frameBox, int d, int* n) {
  RunList runs;
  const int32_t rc = RunsAcross(img.bits, img.width, d, FromFrame(frameBox, d), 0, &runs.head, &runs.count);
  *n = runs.count;
  return rc;
}

// Split of a single group of runs into two classes of character size.
int32_t SplitByGroups(const LineCanvas& img, int d, const std::vector<Group>& runs,
                      std::vector<CardBox>* out) {
  struct Class {
    int mean;
    size_t first;
    size_t last;
  };
  std::vector<Class> classes;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int t = GroupThick(runs[i].box);
    // A run joins the current class if it differs by less than a fifth of the mean. With mean 40,
    // 47 joins and moves the mean to 43, while 48 opens a new class. Averaging with the last run
    // lets the mean follow a gradual change.
    if (!classes.empty() && classes.back().mean > 5 * std::abs(classes.back().mean - t)) {
      classes.back().mean = (classes.back().mean + t) / 2;
      classes.back().last = i;
    } else {
      classes.push_back({t, i, i});
    }
  }
  for (size_t i = 0; i + 1 < classes.size();) {
    const int a = classes[i].mean;
    const int b = classes[i + 1].mean;
    // Means 40 and 52 differ by 12 < min(20, 15), so these classes become one of mean 46. The
    // index stays put after a merge, so the new mean is tested against the next class.
    if (std::abs(a - b) < std::min(std::min(a, b) / 2, 15)) {
      classes[i].last = classes[i + 1].last;
      classes[i].mean = (a + b) / 2;
      classes.erase(classes.begin() + static_cast<long>(i) + 1);
    } else {
      ++i;
    }
  }
  if (classes.size() != 2) return 0;
  CardBox u[2];
  for (int c = 0; c < 2; ++c) {
    u[c] = runs[classes[c].first].box;
    for (size_t i = classes[c].first; i <= classes[c].last; ++i) u[c] = Union(u[c], runs[i].box);
  }
  // The size change alone does not split. A part longer than 80 must also show several runs
  // across, and the shorter part is asked only if the longer one shows a single run or is itself
  // too short.
  const int longer = Long(u[0]) >= Long(u[1]) ? 0 : 1;
  int n = 0;
  int32_t rc = 0;
  if (Long(u[longer]) > 80) {
    if ((rc = CountAcrossRuns(img, u[longer], d, &n)) != 0) return rc;
    if (n == 1 && Long(u[1 - longer]) > 80 && (rc = CountAcrossRuns(img, u[1 - longer], d, &n)) != 0)
      return rc;
  } else if (Long(u[1 - longer]) > 80) {
    if ((rc = CountAcrossRuns(img, u[1 - longer], d, &n)) != 0) return rc;
  }
  if (n > 1) {
    out->push_back(u[0]);
    out->push_back(u[1]);
  }
  return 0;
}

int32_t SplitGroupsAndJoin(const LineCanvas& img, int d, const std::vector<Group>& g,
                           std::vector<CardBox>* out) {
  // Later groups are compared with the ones before them, so a first group under 14 either way
  // gives no usable start.
  if (GroupThick(g[0].box) < 14 || Long(g[0].box) < 14) return 0;
  std::vector<bool> breakBefore(g.size(), false);
  bool any = false;
  for (size_t i = 1; i < g.size(); ++i) {
    const CardBox& a = g[i - 1].box;
    const CardBox& b = g[i].box;
    // A small group, such as a dot or a dash, starts no part in this pass.
    if (GroupThick(b) <= 13 || Long(b) <= 13) continue;
    const int ta = GroupThick(a);
    const int tb = GroupThick(b);
    // Thicknesses 30 and 42 differ by 12 > min(10, 20) and break here.
    const bool size = std::abs(ta - tb) > std::min(std::min(ta, tb) / 3, 20);
    // Catches groups of like size at another height: two of thickness 30 break when shifted by 11,
    // as 3 * 22 > 60, but not by 10.
    const bool place = 3 * (std::abs(a.top - b.top) + std::abs(a.bottom - b.bottom)) > 2 * std::max(ta, tb);
    if (size || place) breakBefore[i] = any = true;
  }
  int32_t rc = 0;
  // Reached without a break only when each remaining size difference belongs to a group skipped
  // above as small. Such a group needs proof, namely several runs across in the joint box, and the
  // first one proven ends the search.
  for (size_t i = 1; i < g.size() && !any; ++i) {
    const int ta = GroupThick(g[i - 1].box);
    const int tb = GroupThick(g[i].box);
    if (std::abs(ta - tb) <= std::min(std::min(ta, tb) / 3, 20)) continue;
    int n = 0;
    if ((rc = CountAcrossRuns(img, Union(g[i - 1].box, g[i].box), d, &n)) != 0) return rc;
    if (n > 1) breakBefore[i] = any = true;
  }
  if (!any) {
    CardBox u = g[0].box;
    for (const Group& x : g) u = Union(u, x.box);
    const int extent = d == 1 ? img.height : img.width;
    // The last resort is for a thick line over more than two thirds of the image, which is cut
    // once, at its widest gap, if that is at least 60.
    if (3 * Long(u) > 2 * extent && GroupThick(u) > 80) {
      int best = 0;
      size_t at = 0;
      for (size_t i = 1; i < g.size(); ++i) {
        const int gap = g[i].box.left - g[i - 1].box.right - 1;
        if (gap > best) {
          best = gap;
          at = i;
        }
      }
      if (best >= 60) breakBefore[at] = any = true;
    }
  }
  if (!any) return 0;
  CardBox u = g[0].box;
  for (size_t i = 1; i < g.size(); ++i) {
    if (breakBefore[i]) {
      out->push_back(u);
      u = g[i].box;
    } else {
      u = Union(u, g[i].box);
    }
  }
  out->push_back(u);
  return 0;
}

}  // namespace

// Joins the runs into groups, picks a way to split by their number, and then cuts large parts into
// bands. Return 0 with null *lines leaves the line whole.
int32_t Layout_SplitTallLine(const LineCanvas& img, const LayoutRegion* region, int d,
                             LayoutRegion** lines, int16_t* count) {
  *lines = nullptr;
  *count = 0;
  std::vector<Group> runs;
  int runCount = 0;
  int32_t rc = 0;
  try {
    if ((rc = GroupBoxes(img, region->Box(), d, &runs, &runCount)) != 0) return rc;
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  if (runs.empty()) return 0;
  // The limit is the widest gap below 20, so gaps of 4, 12 and 35 give 12 and two groups. It stays
  // -1 when no gap is that small, and then separate runs stay separate.
  int limit = -1;
  for (size_t i = 1; i < runs.size(); ++i) {
    const int gap = runs[i].box.left - runs[i - 1].box.right - 1;
    if (gap < 20) limit = std::max(limit, gap);
  }
  std::vector<Group> groups;
  for (const Group& r : runs) {
    if (!groups.empty() && r.box.left - groups.back().box.right - 1 <= limit) {
      groups.back().box = Union(groups.back().box, r.box);
    } else {
      groups.push_back(r);
    }
  }
  std::vector<CardBox> parts;
  const CardBox f = ToFrame(region->Box(), d);
  // A single group offers no gap to cut at, so its separate runs are compared by size instead;
  // this takes at least four runs in a box over twice as long as thick.
  if (groups.size() == 1 && runCount >= 4 && Long(f) > 2 * GroupThick(f)) {
    rc = SplitByGroups(img, d, runs, &parts);
  } else if (groups.size() >= 2) {
    rc = SplitGroupsAndJoin(img, d, groups, &parts);
  }
  if (rc != 0 || parts.empty()) return rc;
  RegionChain out;
  for (const CardBox& p : parts) {
    const CardBox b = FromFrame(p, d);
    // Only parts large enough to hold several lines are projected. Two or more bands replace the
    // part, a single band leaves it with its own box, and a part without any run is dropped.
    if ((Width1(b) > 40 && Height1(b) > 40) || Width1(b) > 80 || Height1(b) > 80) {
      RegionChain bands;
      if ((rc = ProjectPart(img, b, d, &bands)) != 0) return rc;
      if (bands.count >= 2) {
        out.TakeAll(&bands);
        continue;
      }
      if (bands.count == 0) continue;
    }
    if (out.Add(b, d) == nullptr) return kCardNoMemory;
  }
  Hand(&out, lines, count);
  return 0;
}

int32_t Layout_SplitAtPitch(const LineCanvas& img, int p, const LayoutRegion* region, int d,
                            LayoutRegion** bands, int16_t* count) {
  *bands = nullptr;
  *count = 0;
  int32_t rc = 0;
  if (p <= 0 || !Layout_IsContinuousLine(img, region, d, &rc)) return rc;
  const CardBox f = ToFrame(region->Box(), d);
  const int across = f.bottom - f.top + 1;
  const int along = f.right - f.left + 1;
  // Rounds to the nearest number of bands: 95 across at pitch 30 gives (94 + 15) / 30 = 3, so at
  // most two cuts are tried.
  const int n = (across - 1 + p / 2) / p;
  const int limit = (d == 1 ? img.width : img.height) - 1;
  RegionChain out;
  int cur = f.top;
  std::vector<int16_t> profile(21);
  for (int k = 1; k < n; ++k) {
    // The next cut is expected one pitch after the last real cut, not at a multiple from the top,
    // so small errors in the pitch do not add up.
    const int b = cur + p;
    // The window holds at most 21 rows or columns, which is the size of the profile buffer;
    // widening it means enlarging both.
    const int c0 = std::max(b - 10, 0);
    const int c1 = std::min(b + 10, limit);
    if (c1 < c0) break;
    const CardBox window = Oriented(d, f.left, f.right, c0, c1);
    if (d == 1) {
      Layout_ColumnProfile(img.bits, img.width, window, profile.data());
    } else {
      Layout_RowProfileNoSpecks(img.bits, img.width, window, profile.data());
    }
    int best = 0;
    for (int i = 1; i <= c1 - c0; ++i)
      if (profile[i] < profile[best]) best = i;
    // Even the emptiest place must stay below a twelfth of the length. For 241 along, 19 is
    // accepted and 20 stops the cutting; bands already made are kept.
    if (12 * profile[best] >= along - 1) break;
    const int cut = c0 + best;
    // With a pitch under 10 the window begins before the current band, and a cut there would give
    // a box with its ends reversed.
    if (cut < cur) break;
    LayoutRegion* band = out.Add(Oriented(d, f.left, f.right, cur, cut), 2);
    if (band == nullptr) return kCardNoMemory;
    band->cutAxis = d;
    cur = cut + 1;
  }
  // What follows the last cut becomes the final band. Without any cut the list stays empty and the
  // region is left whole.
  if (out.count > 0 && cur <= f.bottom) {
    LayoutRegion* band = out.Add(Oriented(d, f.left, f.right, cur, f.bottom), 2);
    if (band == nullptr) return kCardNoMemory;
    band->cutAxis = d;
  }
  Hand(&out, bands, count);
  return 0;
}

// Works on the list in place. *count is adjusted with each replacement, so the two still agree if
// a later line fails.
int32_t Layout_SplitWideSingleLines(const LineCanvas& img, LayoutRegion** list, int16_t* count) {
  for (LayoutRegion* line = *list; line != nullptr;) {
    LayoutRegion* next = line->next;
    const int d = line->direction == 1 ? 1 : 0;
    const CardBox b = line->Box();
    const int extent = d == 1 ? img.height : img.width;
    // Only lines without pieces, over 280 long and over 100 across, are tried; lines that already
    // have pieces were tracked before.
    if (line->pieces != nullptr || Along(b, d) - 1 <= 279 || Across(b, d) - 1 < 100) {
      line = next;
      continue;
    }
    int32_t rc = 0;
    // A line covering two thirds of the image is tracked whatever its gaps, and rc can then only
    // be 0 as the continuity test is not run.
    const bool track = 3 * Along(b, d) >= 2 * extent || Layout_IsContinuousLine(img, line, d, &rc);
    if (rc != 0) return rc;
    if (!track) {
      line = next;
      continue;
    }
    LayoutRegion* head = nullptr;
    int16_t n = 0;
    rc = Layout_TrackStrips(img, d, b, &head, &n);
    RegionChain tracked;
    tracked.Adopt(head);
    if (rc != 0) return rc;
    if (tracked.count == 1) {
      line = next;
      continue;
    }
    for (LayoutRegion* t = tracked.head; t != nullptr; t = t->next) t->direction = line->direction;
    Layout_RepairPieces(b, d, tracked.head);
    for (LayoutRegion* t = tracked.head; t != nullptr; t = t->next) {
      CardBox tb = t->Box();
      // Only the line's box shrinks to the ink; its pieces keep the extent that the repair gave
      // them.
      TightenToInk(img.bits, img.width, &tb);
      t->SetBox(tb);
    }
    *count = static_cast<int16_t>(*count - 1 + tracked.count);
    line = ReplaceRegion(list, line, &tracked);
  }
  return 0;
}
