/*
 * Finds the classes whose stored patterns lie nearest to a 64-byte feature and writes up to ten of
 * them to GlyphCandidates. ClusterSearch narrows the choice to at most 64 entries through cluster
 * centres and class means; SearchAll and SearchNormal measure those again against the prototypes,
 * while SearchFast ranks on the means. SearchAll hands unusually shaped glyphs to SearchSymbol,
 * which uses short fixed lists or a pre-search of its own. The four searches end in Rank, and the
 * model is only read.
 */
#include "GlyphjSearch.h"

#include <algorithm>
#include <numeric>

namespace glyphj {
namespace {

constexpr int kNearestClusters = 24;
constexpr uint32_t kClusterMargin = 7000;
constexpr int kTakePart = 64;
// Added before Rank shifts, so it weighs 80 in dist for SearchNormal (shift 2) but 5 for
// SearchFast (shift 6).
constexpr uint32_t kOddClassPenalty = 320;

// Both ends are included: Range(6524, 6533) holds ten classes.
std::vector<int> Range(int first, int last) {
  std::vector<int> v(last - first + 1);
  std::iota(v.begin(), v.end(), first);
  return v;
}
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// Class 6600 pays the penalty and 6610 does not. SearchFast has its own test without these exempt
// ranges.
bool Penalised(int cls) {
  return cls > 6584 && !(cls >= 6608 && cls <= 6611) && !(cls >= 6662 && cls <= 6687);
}

// Orders list[0..n) so its k smallest come first (stable for equal ones).
void SmallestFirst(std::vector<Candidate>& list, int n, int k) {
  // The class index breaks ties, so equal distances rank alike in whatever order the list was
  // filled.
  auto less = [](const Candidate& a, const Candidate& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.cls < b.cls;
  };
  if (k < n) std::partial_sort(list.begin(), list.begin() + k, list.begin() + n, less);
  else std::sort(list.begin(), list.begin() + n, less);
}

int RankList(const Model& m, const uint8_t* feature, const std::vector<int>& classes, GlyphCandidates* out) {
  std::vector<Candidate> list;
  for (int c : classes) list.push_back({ClassDistance(m, feature, c), c});
  return Rank(list, static_cast<int>(list.size()), 2, out);
}

}  // namespace

const std::vector<int> kSmallList = {6586, 6587, 6588, 6589, 6590, 6622, 6623};
const std::vector<int> kFlatList = {75, 2985, 3497, 6612, 6613, 6617, 6620, 6621, 6645, 6688, 6689};
const std::vector<int> kWideList = {75, 2985, 3102, 3497, 6612, 6613, 6614, 6617, 6620, 6621, 6645, 6688, 6689};
const std::vector<int> kTallList = Join({Range(6524, 6533),
                                         {6542, 6543, 6565, 6568, 6569, 6571, 6579, 6591, 6592, 6594, 6615, 6619},
                                         Range(6626, 6631), Range(6638, 6643)});
const std::vector<int> kVerticalExtra1 = Join({{6390, 6410, 6493}, Range(6696, 6713)});
const std::vector<int> kVerticalExtra2 = {6693, 6694, 6695};

uint32_t SquaredDistance(const uint8_t* a, const uint8_t* b, int n) {
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const int d = a[i] - b[i];
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

uint32_t ClassDistance(const Model& m, const uint8_t* feature, int cls) {
  const uint8_t* p = &m.prototypes[m.protoOffset[cls]];
  uint32_t best = UINT32_MAX;
  for (int k = 0; k < m.protoCount[cls]; ++k) best = std::min(best, SquaredDistance(feature, p + 64 * k, 64));
  // Shifting after the minimum lets the prototypes be compared at full precision.
  return best >> 4;
}

int ClusterSearch(const Model& m, const uint8_t* feature, int mode, std::vector<Candidate>* list) {
  uint32_t clusterDistance[kClusters];
  int order[kClusters];
  for (int c = 0; c < kClusters; ++c) {
    clusterDistance[c] = SquaredDistance(feature, &m.centres[64 * c], 64);
    order[c] = c;
  }
  // Exchange selection of the 24 nearest.
  for (int i = 0; i < kNearestClusters; ++i)
    for (int k = i + 1; k < kClusters; ++k)
      if (clusterDistance[order[k]] < clusterDistance[order[i]]) std::swap(order[i], order[k]);

  list->clear();
  auto append = [&](int from, int to) {
    for (int pos = from; pos < to; ++pos)
      list->push_back({SquaredDistance(feature, &m.classMeans[64 * pos], 64), m.positions[pos]});
  };
  // Only the first 24 places of order are sorted, and order[0] is the nearest cluster.
  const uint32_t nearest = clusterDistance[order[0]];
  for (int i = 0; i < kNearestClusters; ++i) {
    const int c = order[i];
    append(m.bounds[c], m.bounds[c + 1]);
    // Stops only when both tests hold, and after the cluster has been added. With nearest = 1000,
    // a cluster at 8200 ends the loop if 70 entries are listed, but not if there are 50.
    if (clusterDistance[c] >= nearest + kClusterMargin && list->size() >= kTakePart) break;
  }
  // The clusters end at position 6692, so the positions after it enter the list only here.
  if (mode == 86) append(kVerticalFirst, kClasses);
  const int n = static_cast<int>(list->size());
  const int taking = std::min(n, kTakePart);
  SmallestFirst(*list, n, taking);
  return taking;
}

int Rank(std::vector<Candidate>& list, int n, int shift, GlyphCandidates* out) {
  const int count = std::min(n, 10);
  SmallestFirst(list, n, count);
  for (int i = 0; i < count; ++i) {
    out->code[i] = static_cast<uint16_t>(list[i].cls);
    out->aux[i] = 0;
    // The largest squared distance, 64 x 255 x 255 = 4161600, comes to 65025 after a total shift
    // of 6, so even with the penalty the present searches stay below the cap.
    out->dist[i] = static_cast<uint16_t>(std::min<uint32_t>(list[i].distance >> shift, 0xFFFF));
  }
  return count;
}

int SearchAll(const Model& m, const uint8_t* feature, int w, int h, GlyphCandidates* out, int mode) {
  // This is the exact opposite of the pre-search condition in SearchSymbol; change the two
  // together, or a shape sent there may take the pre-search instead of a list.
  if (w + 2 >= 3 * h || h + 2 >= 3 * w || (w < 8 && h < 8) || (mode == 86 && 2 * h < w + 1))
    return SearchSymbol(m, feature, w, h, out, mode);
  std::vector<Candidate> list;
  const int n = ClusterSearch(m, feature, mode, &list);
  // Prototype distances replace the class-mean ones, so Rank has to sort afresh.
  for (int i = 0; i < n; ++i) list[i].distance = ClassDistance(m, feature, list[i].cls);
  return Rank(list, n, 2, out);
}

int SearchNormal(const Model& m, const uint8_t* feature, GlyphCandidates* out, int mode) {
  std::vector<Candidate> list;
  const int n = ClusterSearch(m, feature, mode, &list);
  for (int i = 0; i < n; ++i)
    list[i].distance = ClassDistance(m, feature, list[i].cls) + (Penalised(list[i].cls) ? kOddClassPenalty : 0);
  return Rank(list, n, 2, out);
}

int SearchFast(const Model& m, const uint8_t* feature, GlyphCandidates* out, int mode) {
  std::vector<Candidate> list;
  const int n = ClusterSearch(m, feature, mode, &list);
  for (int i = 0; i < n; ++i)
    if (list[i].cls > 6584) list[i].distance += kOddClassPenalty;
  // Shift 6 combines the 4 of ClassDistance with the 2 of the other searches, which brings these
  // raw distances to the same scale.
  return Rank(list, n, 6, out);
}

int SearchSymbol(const Model& m, const uint8_t* feature, int w, int h, GlyphCandidates* out, int mode) {
  // Must be read before Rank overwrites the slot with a result; 0 means no reference.
  const int reference = out->code[4];
  std::vector<int> classes;
  if (reference != 0 && 3 * h < reference && 3 * w < reference) {
    classes = kSmallList;
  } else if (w + 2 < 3 * h && h + 2 < 3 * w && (w > 7 || h > 7) && !(mode == 86 && w + 1 > 2 * h)) {
    // Pre-search on the first half of the symbol means, then the 64 nearest
    // by class distance.
    const int means = mode == 86 ? kSymbolClasses : kVerticalFirst - kSymbolFirst;
    // Outside mode 86 this covers 338 classes, 6355..6692, and so leaves out the vertical forms.
    std::vector<Candidate> list;
    for (int i = 0; i < means; ++i)
      list.push_back({SquaredDistance(feature, &m.symbolMeans[64 * i], 32), kSymbolFirst + i});
    const int n = static_cast<int>(list.size());
    const int taking = std::min(n, kTakePart);
    SmallestFirst(list, n, taking);
    // The half-length distance serves only to choose the 64; the ranking uses the full class
    // distance.
    for (int i = 0; i < taking; ++i) list[i].distance = ClassDistance(m, feature, list[i].cls);
    return Rank(list, taking, 2, out);
  } else if (w < 8 && h < 8) {
    classes = kSmallList;
  } else if (w + 3 >= 4 * h) {
    // Tested before the wide case because flat shapes pass that too: 30 x 8 gives 33 >= 32 here,
    // while 28 x 8 gives 31 and moves on to the wide list.
    classes = kFlatList;
  } else if (w + 2 >= 3 * h) {
    classes = kWideList;
  } else if (h + 2 >= 3 * w) {
    classes = kTallList;
  }
  // A 20 x 9 glyph in mode 86 matches no list above, so its 21 classes all come from
  // kVerticalExtra1.
  if (mode == 86) {
    if (w + 1 >= 2 * h) classes.insert(classes.end(), kVerticalExtra1.begin(), kVerticalExtra1.end());
    if (h + 2 >= 3 * w) classes.insert(classes.end(), kVerticalExtra2.begin(), kVerticalExtra2.end());
  }
  return RankList(m, feature, classes, out);
}

}  // namespace glyphj
