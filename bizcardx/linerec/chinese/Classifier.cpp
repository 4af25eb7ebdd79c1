/*
 * Matches a glyph's 64-value feature against stored prototypes by squared distance and ranks the
 * nearest classes. Hanzi go through a coarse pass over cluster centres, then a fine pass over the
 * prototypes of the nearest clusters; priors then shift the distances, which makes a second sort
 * necessary. Symbols are compared with every symbol prototype, and a verdict is given only when
 * the best one is near and well ahead of the runner-up. Codes, raw codes and distances are
 * parallel arrays and have to move together.
 */
#include "chinese/Classifier.h"

#include <algorithm>
#include <utility>

#include "ModelFile.h"
#include "bizcardx/Card50.h"
#include "chinese/ClassTables.h"
#include "chinese/ModelSections.h"

namespace {

uint16_t Saturate(int64_t v) {
  return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, kDistanceCeiling));
}

// Inserts into an ascending list whose last entry is above dist: behind
// equal distances, the last entry dropping out.
template <int N>
void Insert(int* dist, uint16_t* value, int d, uint16_t v) {
  // The caller has checked that d is below the last entry, so pos stays within the list. Inserting
  // 7 into 5, 7, 9 gives 5, 7, 7.
  const int pos = d < dist[0] ? 0 : static_cast<int>(std::upper_bound(dist, dist + N, d) - dist);
  for (int k = N - 1; k > pos; --k) {
    dist[k] = dist[k - 1];
    value[k] = value[k - 1];
  }
  dist[pos] = d;
  value[pos] = v;
}

bool InList(const uint16_t* list, int n, uint16_t code) {
  return std::binary_search(list, list + n, code);
}

}  // namespace

// The result is either the exact sum, or kDistanceAbandoned once the sum reaches bound. The bound
// is first tested after 32 dimensions, then after 48 and 64.
int Card_GlyphDistance(const uint8_t* p, const uint8_t* f, int bound) {
  int sum = 0;
  for (int i = 0; i < 16; ++i) {
    const int d = p[i] - f[i];
    sum += d * d;
  }
  // The partial sums only grow: one check a block of 16 gives what a check
  // after every further dimension gives.
  for (int base = 16; base < 64; base += 16) {
    int part = 0;
    for (int i = base; i < base + 16; ++i) {
      const int d = p[i] - f[i];
      part += d * d;
    }
    sum += part;
    if (sum >= bound) return kDistanceAbandoned;
  }
  return sum;
}

int32_t Card_ClassifyHanzi(uint16_t* codes, uint16_t* rawCodes, const GlyphFeature& feature,
                           uint16_t* distances) {
  if (rawCodes == nullptr || distances == nullptr || codes == nullptr) return kCardBadArgument;
  const uint8_t* centres = Card_ModelSections[kSectionClusterCentres];
  const uint8_t* prototypes = Card_ModelSections[kSectionPrototypes];
  const uint8_t* protoCodes = Card_ModelSections[kSectionPrototypeCodes];
  if (centres == nullptr || prototypes == nullptr || protoCodes == nullptr) return kCardBadArgument;
  int clusterDist[24];
  uint16_t clusters[24];
  for (int i = 0; i < 24; ++i) {
    // Ascending placeholders keep the list sorted from the start. They lie above any real
    // distance, which is at most 64 * 255 * 255 = 4161600.
    clusterDist[i] = 100000000 + i;
    clusters[i] = static_cast<uint16_t>(i);
  }
  for (int c = 0; c < kClusterCount; ++c) {
    // The worst distance still in the list is the bound, so the comparison gets cheaper as the
    // list improves.
    const int d = Card_GlyphDistance(centres + c * 64, feature.dims, clusterDist[23]);
    if (d < clusterDist[23]) Insert<24>(clusterDist, clusters, d, static_cast<uint16_t>(c));
  }
  int dist[10];
  uint16_t raw[10];
  for (int i = 0; i < 10; ++i) {
    dist[i] = 100000000 + i;
    raw[i] = static_cast<uint16_t>(i);
  }
  for (int k = 0; k < 24; ++k) {
    const int c = clusters[k];
    // ClusterEnds holds exclusive ends, so a cluster starts where the one before it stops, and
    // cluster 0 starts at 0.
    const int first = c == 0 ? 0 : ClusterEnds[c - 1];
    for (int p = first; p < ClusterEnds[c]; ++p) {
      const int d = Card_GlyphDistance(prototypes + p * 64, feature.dims, dist[9]);
      if (d < dist[9]) Insert<10>(dist, raw, d, Card_ReadU16(protoCodes, p));
    }
  }
  int64_t wide[10];
  for (int k = 0; k < 10; ++k) wide[k] = dist[k];
  // Each earlier entry of the same class doubles the distance, so repeats fall behind other
  // classes: three equal entries of 2400 become 2400, 4800 and 9600, then 100, 200 and 400 after
  // the division by 24. Nine doublings of a placeholder would overflow 32 bits, hence the 64-bit
  // copy.
  for (int k = 1; k < 10; ++k)
    for (int j = 0; j < k; ++j)
      if (raw[j] == raw[k]) wide[k] *= 2;
  for (int k = 0; k < 10; ++k) {
    distances[k] = Saturate(wide[k] / 24);
    rawCodes[k] = raw[k];
  }
  // The doubling may have broken the ascending order.
  Card_QuickSortByDistance(distances, rawCodes, 0, 9);
  for (int k = 0; k < 10; ++k) {
    const uint16_t c = rawCodes[k];
    // A variant class is reported as its main-range class in codes, while rawCodes keeps the shape
    // that was matched.
    codes[k] = c >= kTraditionalFirstClass && c <= kTraditionalLastClass
                   ? VariantRemap[c - kTraditionalFirstClass]
                   : c;
  }
  return 0;
}

// Splits lo..end-1 around the first key and returns the pivot's final place; end is exclusive.
// Keys 5, 9, 3 become 5, 3, 9 by the swap and 3, 5, 9 once the pivot is placed, and 1 is returned.
int Card_PartitionByDistance(uint16_t* keys, uint16_t* companions, int lo, int end) {
  const uint16_t pivot = keys[lo];
  int i = lo;
  int j = end;
  for (;;) {
    ++i;
    while (i < j && keys[i] <= pivot) ++i;
    --j;
    while (j >= i && keys[j] > pivot) --j;
    if (i >= j) break;
    std::swap(keys[i], keys[j]);
    std::swap(companions[i], companions[j]);
  }
  keys[lo] = keys[j];
  keys[j] = pivot;
  std::swap(companions[lo], companions[j]);
  return j;
}

// Here hi is inclusive, hence the hi + 1 passed on. The left part is sorted by recursion, the
// right part by the loop; an empty range ends at once.
void Card_QuickSortByDistance(uint16_t* keys, uint16_t* companions, int lo, int hi) {
  while (lo < hi) {
    const int p = Card_PartitionByDistance(keys, companions, lo, hi + 1);
    Card_QuickSortByDistance(keys, companions, lo, p - 1);
    lo = p + 1;
  }
}

void Card_ApplyCodePriors(uint16_t* distances, uint16_t* codes, uint16_t* rawCodes) {
  for (int k = 0; k < 10; ++k) {
    const uint16_t from = kFirstCandidatePairs[2 * k];
    // The pair applies only if the first candidate was not folded from a variant class. The break
    // keeps a replaced code from being replaced again by a later pair.
    if (codes[0] == from && rawCodes[0] == codes[0]) {
      codes[0] = rawCodes[0] = kFirstCandidatePairs[2 * k + 1];
      break;
    }
  }
  for (int k = 0; k < 10; ++k) distances[k] = Card_PriorDistance(codes[k], distances[k]);
}

// Raises or lowers a distance by a fifth: 100 becomes 120 or 80. The rare and favour lists are
// consulted only for codes outside 3756..8794. The lists must stay ascending for the binary
// search.
uint16_t Card_PriorDistance(uint16_t code, int d) {
  if (code >= 3756 && code <= kTraditionalLastClass) {
    if (!InList(kPriorKeepCodes, 23, code)) return Saturate(d + d / 5);
  } else if (InList(kPriorRareCodes, 32, code)) {
    return Saturate(d + d / 5);
  } else if (InList(kPriorFavourCodes, 26, code)) {
    return Saturate(d - d / 5);
  }
  return Saturate(d);
}

// Nine passes suffice for ten entries, and the strict comparison leaves equal distances in their
// order.
void Card_SortCandidates(uint16_t* codes, uint16_t* rawCodes, uint16_t* distances) {
  for (int pass = 0; pass < 9; ++pass)
    for (int k = 0; k + 1 < 10; ++k)
      if (distances[k] > distances[k + 1]) {
        std::swap(distances[k], distances[k + 1]);
        std::swap(codes[k], codes[k + 1]);
        std::swap(rawCodes[k], rawCodes[k + 1]);
      }
}

int Card_ClassifyGlyph(const GlyphFeature& feature, CandidateSet* out) {
  if (Card_ClassifyHanzi(out->codes, out->rawCodes, feature, out->distances) != 0) {
    // On failure the caller still gets ten filled candidates, all without a class and at the
    // greatest distance.
    for (int k = 0; k < 10; ++k) {
      out->codes[k] = out->rawCodes[k] = kNoClass;
      out->distances[k] = kDistanceCeiling;
    }
    return 10;
  }
  Card_ApplyCodePriors(out->distances, out->codes, out->rawCodes);
  Card_SortCandidates(out->codes, out->rawCodes, out->distances);
  return 10;
}

int32_t Card_ClassifySymbol(const GlyphFeature& feature, uint16_t* codes, uint16_t* distances) {
  if (codes == nullptr || distances == nullptr) return kCardBadArgument;
  const uint8_t* protos = Card_ModelSections[kSectionSymbolPrototypes];
  int best1 = 1000000000;
  int best2 = 1000000001;
  codes[0] = 0;
  codes[1] = 0;
  if (protos != nullptr) {
    for (int k = 0; k < kSymbolPrototypeCount; ++k) {
      const uint16_t code = SymbolCodes[k];
      const int d = Card_GlyphDistance(protos + k * 64, feature.dims, best2);
      if (d >= best2) continue;
      if (d < best1) {
        // The former best becomes second only if its class differs, so the two leading places hold
        // different classes even when one class has several near prototypes.
        if (codes[0] != code) {
          codes[1] = codes[0];
          best2 = best1;
        }
        codes[0] = code;
        best1 = d;
      } else if (codes[0] != code) {
        codes[1] = code;
        best2 = d;
      }
    }
  }
  distances[0] = Saturate(best1 / 24);
  distances[1] = Saturate(best2 / 24);
  // Only two classes are tracked; the other places repeat the second, each 10 further away. A
  // second distance of 200 is followed by 210 up to 280.
  for (int k = 2; k < 10; ++k) {
    codes[k] = codes[k - 1];
    distances[k] = Saturate(distances[k - 1] + 10);
  }
  return 0;
}

// Order counts: '1' before 'I' is a pair, 'I' before '1' is not, while 'c' with 'C' and 'o' with
// '0' are listed both ways.
bool Card_IsConfusablePair(uint16_t a, uint16_t b) {
  static constexpr std::pair<char, char> kPairs[] = {{'1', 'I'}, {'1', '|'}, {'1', '!'}, {'C', 'c'},
                                                     {'c', 'C'}, {'o', '0'}, {'0', 'o'}};
  for (auto [x, y] : kPairs)
    if (a == AsciiClass(x) && b == AsciiClass(y)) return true;
  return false;
}

namespace {

uint16_t Scaled(uint16_t d, int num, int den) { return Saturate(static_cast<int64_t>(d) * num / den); }

}  // namespace

// Returns -1 for an empty box, 0 for no clear symbol, otherwise the character. The candidates in
// the band are overwritten on the way, including the rescaled distances.
int Card_SymbolVerdict(ChineseBandState& band, int w, int h, int y) {
  if (w < 1 || h < 1) return -1;
  GlyphFeature feature{};
  Card_GlyphFeature(band.glyph, &feature);
  CandidateSet& cs = band.candidates;
  Card_ClassifySymbol(feature, cs.codes, cs.distances);
  // A reference, so the change to '-' below also reaches the band's candidates.
  uint16_t& c0 = cs.codes[0];
  uint16_t* d = cs.distances;
  if (band.direction != 'V') {
    const bool bracket = c0 == AsciiClass('(') || c0 == AsciiClass(')') || c0 == AsciiClass('*');
    // A shape this flat is taken as a dash: a bracket 30 wide and 10 high qualifies, as 60 > 50.
    if ((bracket && 2 * w > 5 * h) || (c0 == AsciiClass('+') && w > 5 * h)) c0 = AsciiClass('-');
  }
  if (Card_IsConfusablePair(c0, cs.codes[1])) {
    // Lookalikes come out close together, so their gap is widened: 200 and 210 become 180 and 220,
    // which passes the ratio test below where the unscaled pair would fail.
    d[0] = Scaled(d[0], 9, 10);
    d[1] = Scaled(d[1], 105, 100);
  } else if (c0 == AsciiClass(';') || c0 == AsciiClass(',')) {
    // Scaling all ten hardly changes the ratio but tightens the limit of 230: a first distance of
    // 164 becomes 229 and passes, 165 becomes 231 and fails.
    for (int k = 0; k < 10; ++k) d[k] = Scaled(d[k], 14, 10);
  } else if (c0 == AsciiClass('1') || c0 == AsciiClass('t')) {
    for (int k = 0; k < 10; ++k) d[k] = Scaled(d[k], 11, 10);
  } else if (c0 == AsciiClass('5')) {
    d[0] = Scaled(d[0], 8, 10);
  } else if (c0 >= AsciiClass('2') && c0 <= AsciiClass('9')) {
    d[0] = Scaled(d[0], 9, 10);
  }
  // Classes below the ASCII range have no entry in SymbolChars, so this test also guards the
  // index.
  if (c0 < kAsciiFirstClass || c0 >= kClassCount) return 0;
  int verdict = 0;
  // The second distance must exceed 1.2 times the first: with a first of 180 it has to be above
  // 216.
  if (10 * static_cast<int>(d[1]) > 12 * static_cast<int>(d[0]) && d[0] < 230)
    verdict = SymbolChars[c0 - kAsciiFirstClass];
  // An 'L' lower than two thirds of the band is refused if more than 10 rows remain from y: in a
  // band of 30 rows, that means a height below 20 and y below 20.
  if (c0 == AsciiClass('L') && band.height - y > 10 && 3 * h < 2 * band.height) verdict = 0;
  return verdict;
}
