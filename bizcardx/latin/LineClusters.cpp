/*
 * Groups the strips of successive vertical bands into text lines, erases tall strokes at the ends
 * of such lines, and proposes columns at which touching glyphs can be cut. The strips of one band
 * are added first and the band is then closed, because adding compares a strip with the cluster
 * centres that closing computes. New clusters are inserted at the position found, which keeps the
 * list running from top to bottom. The cut-column search works on a byte image and uses none of
 * the clusters.
 */
#include "LineClusters.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "BitRect.h"
#include "Components.h"

namespace {

const LatinStrip* StripAt(const LatinLineCluster* c, int i) { return &c->strips[static_cast<size_t>(i)]; }
int StripCount(const LatinLineCluster* c) { return static_cast<int>(c->strips.size()); }
LatinLineCluster* ClusterAt(LatinLineClusters* a, int i) { return &(*a)[static_cast<size_t>(i)]; }
const LatinLineCluster* ClusterAt(const LatinLineClusters* a, int i) { return &(*a)[static_cast<size_t>(i)]; }
int Count(const LatinLineClusters* a) { return static_cast<int>(a->size()); }
int Height(const LatinStrip* s) { return s->bottom - s->top + 1; }
LatinBox BoxOf(const LatinStrip* s) { return LatinBox{s->left, s->top, s->right, s->bottom}; }

// The strip a new strip of another band is compared with: the cluster's last
// strip of a different band, else its first.
const LatinStrip* Reference(const LatinLineCluster* c, int left) {
  // Strips with the same left belong to the band being added and may be another row of it, so they
  // are passed over.
  for (int i = StripCount(c) - 1; i >= 0; --i)
    if (StripAt(c, i)->left != left) return StripAt(c, i);
  // Index 0 exists because a cluster is created with a strip and strips are only appended.
  return StripAt(c, 0);
}

// The centre is left alone, so all strips of a band are measured against the state after the
// previous band.
void Join(LatinLineCluster* c, const LatinStrip& s) {
  c->strips.push_back(s);
  const LatinBox b = BoxOf(&s);
  Latin_BoxUnion(&c->box, &b);
}

// The insertion can move every cluster in the vector, so pointers obtained from ClusterAt must not
// be used after it.
void NewCluster(LatinLineClusters* clusters, const LatinStrip& s, int index) {
  LatinLineCluster c;
  c.strips.push_back(s);
  c.box = BoxOf(&s);
  clusters->insert(clusters->begin() + index, std::move(c));
}

int Abs(int v) { return v < 0 ? -v : v; }

}  // namespace

void Latin_ClusterAddStrip(LatinLineClusters* clusters, const LatinStrip& strip, int k) {
  const LatinStrip* s = &strip;
  if (clusters->empty()) return NewCluster(clusters, strip, 0);
  const int hS = Height(s);
  int a = Count(clusters);
  const LatinStrip* l = nullptr;
  // The first cluster whose reference strip ends at or below the new strip's top is the candidate.
  // With none, a stays at the count and the strip starts a cluster at the end.
  for (int i = 0; i < Count(clusters); ++i) {
    l = Reference(ClusterAt(clusters, i), s->left);
    if (s->top <= l->bottom) {
      a = i;
      break;
    }
  }
  if (a < Count(clusters)) {
    LatinLineCluster* ca = ClusterAt(clusters, a);
    LatinLineCluster* cb = a + 1 < Count(clusters) ? ClusterAt(clusters, a + 1) : nullptr;
    const LatinStrip* lb = cb ? StripAt(cb, StripCount(cb) - 1) : nullptr;
    const int hL = Height(l), hB = lb ? Height(lb) : 0;
    const int cA = ca->centre, cB = cb ? cb->centre : 0;
    // A tie goes to the upper cluster.
    auto nearer = [&] { return Abs(k - cB) < Abs(k - cA) ? cb : ca; };
    // The limit is half the greater height: with heights 20 and 24 a distance of 11 passes and 12
    // doesn't. A cluster started in this band still has centre -200, so a key row of 0 or more
    // passes only when a strip is over 400 rows tall.
    if (Abs(k - cA) < std::max(hS, hL) / 2) {
      if (cb == nullptr || Abs(k - cB) >= std::max(hS, hB) / 2) return Join(ca, strip);
      // Both clusters are in reach and close to each other, and the strip is under two thirds of
      // the taller one, for example 19 rows against 30. The key row then decides.
      if (Abs(cA - cB) < std::max(hL, hB) / 2 && 3 * hS < 2 * std::max(hL, hB)) return Join(nearer(), strip);
      // Otherwise the cluster whose strip extends past the new strip's left edge is preferred; if
      // both or neither do, the strip's own centre decides.
      const bool lPast = l->right > s->left, lbPast = lb->right > s->left;
      if (lPast && !lbPast) return Join(ca, strip);
      if (lbPast && !lPast) return Join(cb, strip);
      return Join(Abs(s->centre - cB) < Abs(s->centre - cA) ? cb : ca, strip);
    }
    // Too little room for a separate line between the two clusters also forces a join. With l
    // ending at 40 and lb starting at 50 the gap counts 11, so a strip of 20 rows (limit 17) joins
    // and one of 14 (limit 11) doesn't.
    if (cb != nullptr && lb->top - l->bottom + 1 < hS - 3 && s->bottom > l->top) return Join(nearer(), strip);
  }
  NewCluster(clusters, strip, a);
}

void Latin_ClusterCloseBand(LatinLineClusters* clusters) {
  for (LatinLineCluster& cluster : *clusters) {
    LatinLineCluster* c = &cluster;
    if (c->strips.empty()) continue;
    const LatinStrip* last = StripAt(c, StripCount(c) - 1);
    int f = StripCount(c) - 1;
    while (f > 0 && StripAt(c, f - 1)->left == last->left) --f;
    // The centre spans all trailing strips with the same left: rows 10-20 and 24-34 give (34 + 10)
    // / 2 = 22. A cluster without a strip in this band gets the same value again.
    c->centre = (last->bottom + StripAt(c, f)->top) / 2;
  }
}

namespace {

// Clears the tallest component of the window when isRule accepts its box.
template <typename Accept>
bool EraseTallest(uint8_t* image, int width, int top, int bottom, int left, int right, Accept isRule) {
  left = std::max(left, 0);
  right = std::min(right, width - 1);
  if (right < left || bottom < top) return false;
  const int w = right - left + 1, h = bottom - top + 1;
  std::vector<uint8_t> window;
  try {
    window.assign(static_cast<size_t>(Latin_BytesPerRow(w)) * h, 0);
  } catch (...) {
    // Without memory for the window the image stays as it is and nothing counts as erased.
    return false;
  }
  Latin_RectToBits(image, Latin_BytesPerRow(width), Latin_PackPair(top, bottom), Latin_PackPair(left, right),
                   window.data());
  ComponentSet set;
  Latin_InitComponentSet(&set);
  uint32_t rows = 0, cols = 0;
  const int found = Latin_BuildComponentsFast(&set, window.data(), w, h, &rows, &cols);
  // Only the box in rows and cols is needed from here on, so the set is freed before either exit.
  Latin_FreeComponents(&set);
  if (!found || !isRule(Latin_PairHigh(rows) - Latin_PairLow(rows))) return false;
  // The box is relative to the window, hence the added top and left. The span tested above is last
  // row minus first, the same measure as bigH and h() in the caller.
  Latin_ClearBitRect(image, width, Latin_PackPair(Latin_PairLow(rows) + top, Latin_PairHigh(rows) + top),
                     Latin_PackPair(Latin_PairLow(cols) + left, Latin_PairHigh(cols) + left));
  return true;
}

}  // namespace

// Two cases are tried for each cluster of three or more strips: a stroke left of a band that holds
// two similar rows, and a last strip that is much taller than the others.
int Latin_EraseVerticalRules(const LatinLineClusters* clusters, uint8_t* image, int width) {
  int erased = 0;
  for (int ci = 0; ci < Count(clusters); ++ci) {
    const LatinLineCluster* c = ClusterAt(clusters, ci);
    const int n = StripCount(c);
    if (n < 3) continue;
    const int bigH = c->box.bottom - c->box.top;
    auto h = [&](int i) { return StripAt(c, i)->bottom - StripAt(c, i)->top; };
    bool checked = false;
    for (int i = 1; i < n - 1 && !checked; ++i) {
      if (h(i) < 15) continue;
      for (int j = i + 1; j < n; ++j) {
        if (StripAt(c, j)->left != StripAt(c, i)->left || h(j) <= 15) continue;
        // The heights must differ by less than half of the larger: 30 and 20 pass, 36 and 18
        // don't.
        if (2 * Abs(h(i) - h(j)) >= std::max(h(i), h(j))) continue;
        // This also ends the outer loop, so at most one window at the left is examined per
        // cluster, whether or not something was erased.
        checked = true;
        const int left = c->box.left & ~7;
        const int right = std::min({static_cast<int>(StripAt(c, i)->left), left + 2 * bigH - 1,
                                    static_cast<int>(c->box.right)});
        if (EraseTallest(image, width, c->box.top, c->box.bottom, left, right,
                         [&](int span) { return span > bigH / 2; }))
          erased = 1;
        break;
      }
    }
    const LatinStrip* last = StripAt(c, n - 1);
    int tallest = -1;
    for (int i = 0; i < n - 1; ++i) tallest = std::max(tallest, h(i));
    // The last strip has to fill nearly the whole box and exceed one and a half times the tallest
    // other strip. With bigH 50 and tallest 30, a height of 49 passes both tests (over 48 and over
    // 45).
    if (h(n - 1) > bigH - 2 && tallest > 20 && 3 * tallest / 2 < h(n - 1)) {
      const int right = last->right;
      const int left = std::max(right - 2 * bigH + 1, static_cast<int>(c->box.left)) & ~7;
      if (EraseTallest(image, width, c->box.top, c->box.bottom, left, right,
                       [&](int span) { return 6 * span > 5 * bigH; }))
        erased = 1;
    }
  }
  return erased;
}

// A column's height is the distance from its first to its last ink row, gaps included. Cuts are
// sought where a low, single-stroke column begins to rise, and kept only with a clear hump between
// neighbours.
int Latin_FindCutColumns(const uint8_t* image, int w, int h, int16_t* out) {
  if (image == nullptr || w < 4 || h <= 0) return 0;
  std::vector<int> height(static_cast<size_t>(w), 0), runs(static_cast<size_t>(w), 0);
  for (int x = 0; x < w; ++x) {
    int first = -1, last = -1;
    bool inRun = false;
    for (int y = 0; y < h; ++y) {
      const bool ink = image[static_cast<size_t>(y) * w + x] != 0;
      if (ink) {
        if (first < 0) first = y;
        last = y;
        if (!inRun) ++runs[x];
      }
      inRun = ink;
    }
    height[x] = first < 0 ? 0 : last - first + 1;
  }
  std::vector<int> cand{0};
  bool rising = false;
  for (int x = 1; x <= w - 2; ++x) {
    if (height[x] < height[x + 1]) {
      // One candidate is taken per rise, and the flag clears only when the height falls, so a
      // plateau starts no second one. For h = 40 the column may be at most 9 high.
      if (!rising && runs[x] == 1 && 4 * height[x] < h) {
        cand.push_back(x);
        rising = true;
      }
    } else if (height[x + 1] < height[x]) {
      rising = false;
    }
  }
  cand.push_back(w - 1);
  for (size_t i = 0; i + 1 < cand.size();) {
    const int a = cand[i], b = cand[i + 1];
    const int peak = *std::max_element(height.begin() + a, height.begin() + b);
    const int edge = std::max(height[a], height[b]);
    // With h = 30 and a higher edge of 4, the hump must reach 10 (the limits are 9, 8 and 10).
    // After a removal i stays put to test the new pair. The pair before it remains valid, because
    // its range only grows and its edge can't get higher.
    if (peak < edge + 5 || peak < 2 * edge || peak < h / 3) {
      // Keep the lower of the two.
      if (height[b] < height[a])
        cand.erase(cand.begin() + static_cast<long>(i));
      else
        cand.erase(cand.begin() + static_cast<long>(i) + 1);
    } else {
      ++i;
    }
  }
  if (cand.size() <= 2) return 0;
  int n = 0;
  // The first and last surviving candidates bound the block and are not written. The caller's
  // array needs room for 20 entries.
  for (size_t i = 1; i + 1 < cand.size() && n < 20; ++i) out[n++] = static_cast<int16_t>(cand[i]);
  return n;
}
