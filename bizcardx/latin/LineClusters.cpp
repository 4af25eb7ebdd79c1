#include "LineClusters.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BitRect.h"
#include "Components.h"

namespace {

LatinStrip* StripAt(const LatinLineCluster* c, int i) { return static_cast<LatinStrip*>(c->strips.items[i]); }
LatinLineCluster* ClusterAt(const PtrArray* a, int i) { return static_cast<LatinLineCluster*>(a->items[i]); }
int Height(const LatinStrip* s) { return s->bottom - s->top + 1; }
LatinBox BoxOf(const LatinStrip* s) { return LatinBox{s->left, s->top, s->right, s->bottom}; }

// The strip a new strip of another band is compared with: the cluster's last
// strip of a different band, else its first.
const LatinStrip* Reference(const LatinLineCluster* c, int left) {
  for (int i = c->strips.count - 1; i >= 0; --i)
    if (StripAt(c, i)->left != left) return StripAt(c, i);
  return StripAt(c, 0);
}

int Join(LatinLineCluster* c, LatinStrip* s) {
  if (Latin_PtrArrayAppend(&c->strips, s) < 0) return 0;
  const LatinBox b = BoxOf(s);
  Latin_BoxUnion(&c->box, &b);
  return 1;
}

int NewCluster(PtrArray* clusters, LatinStrip* s, int index) {
  auto* c = static_cast<LatinLineCluster*>(std::malloc(sizeof(LatinLineCluster)));
  if (c == nullptr) return 0;
  Latin_InitLineCluster(c);
  if (Latin_PtrArrayAppend(&c->strips, s) < 0) {
    Latin_PtrArrayRelease(&c->strips);
    std::free(c);
    return 0;
  }
  c->box = BoxOf(s);
  if (!Latin_PtrArrayInsertAt(clusters, index, c)) {
    Latin_PtrArrayFreeItems(&c->strips);  // the strip goes with it
    std::free(c);
  }
  return 1;
}

int Abs(int v) { return v < 0 ? -v : v; }

}  // namespace

void Latin_InitLineCluster(LatinLineCluster* cluster) {
  if (!Latin_PtrArrayInit(&cluster->strips)) cluster->strips.capacity = 0;
  cluster->box = LatinBox{0, 0, 0, 0};
  cluster->centre = -200;
}

int Latin_ClusterAddStrip(PtrArray* clusters, LatinStrip* s, int k) {
  if (clusters->count == 0) return NewCluster(clusters, s, 0);
  const int hS = Height(s);
  int a = clusters->count;
  const LatinStrip* l = nullptr;
  for (int i = 0; i < clusters->count; ++i) {
    l = Reference(ClusterAt(clusters, i), s->left);
    if (s->top <= l->bottom) {
      a = i;
      break;
    }
  }
  if (a < clusters->count) {
    LatinLineCluster* ca = ClusterAt(clusters, a);
    LatinLineCluster* cb = a + 1 < clusters->count ? ClusterAt(clusters, a + 1) : nullptr;
    const LatinStrip* lb = cb ? StripAt(cb, cb->strips.count - 1) : nullptr;
    const int hL = Height(l), hB = lb ? Height(lb) : 0;
    const int cA = ca->centre, cB = cb ? cb->centre : 0;
    auto nearer = [&] { return Abs(k - cB) < Abs(k - cA) ? cb : ca; };
    if (Abs(k - cA) < std::max(hS, hL) / 2) {
      if (cb == nullptr || Abs(k - cB) >= std::max(hS, hB) / 2) return Join(ca, s);
      if (Abs(cA - cB) < std::max(hL, hB) / 2 && 3 * hS < 2 * std::max(hL, hB)) return Join(nearer(), s);
      const bool lPast = l->right > s->left, lbPast = lb->right > s->left;
      if (lPast && !lbPast) return Join(ca, s);
      if (lbPast && !lPast) return Join(cb, s);
      return Join(Abs(s->centre - cB) < Abs(s->centre - cA) ? cb : ca, s);
    }
    if (cb != nullptr && lb->top - l->bottom + 1 < hS - 3 && s->bottom > l->top) return Join(nearer(), s);
  }
  return NewCluster(clusters, s, a);
}

void Latin_ClusterCloseBand(PtrArray* clusters) {
  for (int i = 0; i < clusters->count; ++i) {
    LatinLineCluster* c = ClusterAt(clusters, i);
    if (c->strips.count == 0) continue;
    const LatinStrip* last = StripAt(c, c->strips.count - 1);
    int f = c->strips.count - 1;
    while (f > 0 && StripAt(c, f - 1)->left == last->left) --f;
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
    return false;
  }
  Latin_RectToBits(image, Latin_BytesPerRow(width), Latin_PackPair(top, bottom), Latin_PackPair(left, right),
                   window.data());
  ComponentSet set;
  Latin_InitComponentSet(&set);
  uint32_t rows = 0, cols = 0;
  const int found = Latin_BuildComponentsFast(&set, window.data(), w, h, &rows, &cols);
  Latin_FreeComponents(&set);
  if (!found || !isRule(Latin_PairHigh(rows) - Latin_PairLow(rows))) return false;
  Latin_ClearBitRect(image, width, Latin_PackPair(Latin_PairLow(rows) + top, Latin_PairHigh(rows) + top),
                     Latin_PackPair(Latin_PairLow(cols) + left, Latin_PairHigh(cols) + left));
  return true;
}

}  // namespace

int Latin_EraseVerticalRules(PtrArray* clusters, uint8_t* image, int width) {
  int erased = 0;
  for (int ci = 0; ci < clusters->count; ++ci) {
    const LatinLineCluster* c = ClusterAt(clusters, ci);
    const int n = c->strips.count;
    if (n < 3) continue;
    const int bigH = c->box.bottom - c->box.top;
    auto h = [&](int i) { return StripAt(c, i)->bottom - StripAt(c, i)->top; };
    bool checked = false;
    for (int i = 1; i < n - 1 && !checked; ++i) {
      if (h(i) < 15) continue;
      for (int j = i + 1; j < n; ++j) {
        if (StripAt(c, j)->left != StripAt(c, i)->left || h(j) <= 15) continue;
        if (2 * Abs(h(i) - h(j)) >= std::max(h(i), h(j))) continue;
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
  for (size_t i = 1; i + 1 < cand.size() && n < 20; ++i) out[n++] = static_cast<int16_t>(cand[i]);
  return n;
}
