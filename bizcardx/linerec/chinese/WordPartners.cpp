#include "chinese/WordPartners.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "LineRecords.h"
#include "ModelFile.h"
#include "chinese/BandState.h"
#include "chinese/ClassTables.h"
#include "chinese/Classifier.h"
#include "chinese/GlyphFeature.h"
#include "chinese/ModelSections.h"
#include "chinese/SegmentSearch.h"

namespace {

// The prototypes of each class (a traditional variant's under its main
// class) and both directions of the word sections by class, for one model.
struct PartnerIndex {
  uint32_t generation = 0;  // Card_ModelGeneration() of the model it was built from
  std::vector<uint32_t> protoStart;  // kClassCount + 1
  std::vector<uint16_t> protos;
  std::vector<std::vector<uint16_t>> following, preceding;  // by class
};

uint16_t MainClass(uint16_t raw) {
  return raw >= kTraditionalFirstClass && raw <= kTraditionalLastClass ? VariantRemap[raw - kTraditionalFirstClass]
                                                                          : raw;
}

std::shared_ptr<const PartnerIndex> BuildIndex(const uint8_t* codes, const uint8_t* index, const uint8_t* partners) {
  auto out = std::make_shared<PartnerIndex>();
  out->generation = Card_ModelGeneration();
  std::vector<uint32_t> counts(kClassCount + 1, 0);
  for (int p = 0; p < kPrototypeCount; ++p) {
    const uint16_t c = MainClass(Card_ReadU16(codes, p));
    if (c < kClassCount) ++counts[c + 1];
  }
  for (int c = 0; c < kClassCount; ++c) counts[c + 1] += counts[c];
  out->protoStart = counts;
  out->protos.assign(counts[kClassCount], 0);
  std::vector<uint32_t> at(counts.begin(), counts.end() - 1);
  for (int p = 0; p < kPrototypeCount; ++p) {
    const uint16_t c = MainClass(Card_ReadU16(codes, p));
    if (c < kClassCount) out->protos[at[c]++] = static_cast<uint16_t>(p);
  }
  // Word keys (the GBK code's place in the index) back to their hanzi class:
  // the first class drawn with that code.
  std::vector<int> classOfKey(kWordIndexEntries, -1);
  for (int c = 0; c < kAsciiFirstClass; ++c) {
    const uint16_t v = ClassCodeTable[c];
    const int key = ((v & 0xFF) - 0x80) * 256 + (v >> 8);
    if (key >= 0 && key < kWordIndexEntries && classOfKey[key] < 0) classOfKey[key] = c;
  }
  out->following.assign(kClassCount, {});
  out->preceding.assign(kClassCount, {});
  for (int key = 0; key < kWordIndexEntries; ++key) {
    const uint16_t start = Card_ReadU16(index, static_cast<size_t>(key));
    const int first = classOfKey[key];
    if (start == kNoWord || first < 0) continue;
    for (size_t e = start; e < static_cast<size_t>(kWordIndexEntries); ++e) {
      const uint16_t v = Card_ReadU16(partners, e);
      if (v == kNoWord) break;
      const int second = v < kWordIndexEntries ? classOfKey[v] : -1;
      if (second < 0) continue;
      out->following[first].push_back(static_cast<uint16_t>(second));
      out->preceding[second].push_back(static_cast<uint16_t>(first));
    }
  }
  return out;
}

// The index of the model now bound; built once a binding (a model bound
// again at the same address is a new model).
std::shared_ptr<const PartnerIndex> Index() {
  const uint8_t* codes = Card_ModelSections[kSectionPrototypeCodes];
  const uint8_t* index = Card_ModelSections[kSectionWordIndex];
  const uint8_t* partners = Card_ModelSections[kSectionWordPartners];
  if (codes == nullptr || index == nullptr || partners == nullptr) return nullptr;
  static std::mutex lock;
  static std::shared_ptr<const PartnerIndex> built;
  const std::lock_guard<std::mutex> hold(lock);
  if (!built || built->generation != Card_ModelGeneration()) built = BuildIndex(codes, index, partners);
  return built;
}

bool IsHanzi(uint16_t c) { return c < kAsciiFirstClass; }

// The squared distance to the class's nearest prototype, or
// kDistanceAbandoned when none lies under bound.
int ClassDistance(const PartnerIndex& x, const uint8_t* prototypes, const GlyphFeature& f, uint16_t cls, int bound) {
  int best = kDistanceAbandoned;
  for (uint32_t i = x.protoStart[cls]; i < x.protoStart[cls + 1]; ++i)
    if (const int d = Card_GlyphDistance(prototypes + x.protos[i] * 64, f.dims, bound); d < bound) best = bound = d;
  return best;
}

// Classes that form a word with a close candidate of a neighbour (`list`
// picks the direction), none when one of the record's close candidates
// already does.
void Wanted(const PartnerIndex& x, const SegCharResult& rec, const SegCharResult& neighbour,
            const std::vector<std::vector<uint16_t>>& list, std::vector<uint16_t>& out) {
  const uint16_t first = neighbour.codes[0];
  if (first == kNoCandidate || !IsHanzi(first)) return;
  const size_t from = out.size();
  const int limit = neighbour.distances[0] + kNeighbourWindow;
  for (int k = 0; k < 9 && neighbour.codes[k] != kNoCandidate && neighbour.distances[k] <= limit; ++k)
    if (const uint16_t c = neighbour.codes[k]; IsHanzi(c))
      for (uint16_t p : list[c]) out.push_back(p);
  // Where a close candidate of the record already makes a word with this
  // neighbour, the word does not hang on a missed class.
  const int own = rec.distances[0] + kNeighbourWindow;
  for (int k = 0; k < 9 && rec.codes[k] != kNoCandidate && rec.distances[k] <= own; ++k)
    if (std::find(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), rec.codes[k]) != out.end()) {
      out.resize(from);
      return;
    }
}

}  // namespace

void Card_AddWordPartners(ChineseBandState& b, SegCharResult* records, int count) {
  const uint8_t* prototypes = Card_ModelSections[kSectionPrototypes];
  if (prototypes == nullptr || count < 2) return;
  const std::shared_ptr<const PartnerIndex> index = Index();
  if (!index) return;
  const PartnerIndex& x = *index;
  // The neighbours' own lists as they were read, before any is widened.
  const std::vector<SegCharResult> read(records, records + count);
  std::vector<uint16_t> wanted;
  for (int r = 0; r < count; ++r) {
    SegCharResult& rec = records[r];
    if (rec.preset || rec.turnedFlag != 0 || rec.codes[0] == kNoCandidate || !IsHanzi(rec.codes[0])) continue;
    wanted.clear();
    if (r > 0) Wanted(x, rec, read[r - 1], x.following, wanted);
    if (r + 1 < count) Wanted(x, rec, read[r + 1], x.preceding, wanted);
    int n = 0;
    while (n < 9 && rec.codes[n] != kNoCandidate) ++n;
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                [&](uint16_t c) { return std::find(rec.codes, rec.codes + n, c) != rec.codes + n; }),
                 wanted.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty()) continue;
    Card_SpanInkBox(b, rec.left, rec.left + rec.width - 1, rec.top, rec.top + rec.height - 1);
    if (b.spanTop < 0 || !Card_SpanReaders().prepare(b, b.spanLeft, b.spanRight, b.spanTop, b.spanBottom, false))
      continue;
    GlyphFeature feature{};
    Card_GlyphFeature(b.glyph, &feature);
    const int limit = rec.distances[0] + kPartnerMargin;
    // No prior brings a class nearer by more than a fifth.
    const int bound = (limit + 1) * 24 * 5 / 4 + 24;
    for (uint16_t c : wanted) {
      const int raw = ClassDistance(x, prototypes, feature, c, bound);
      if (raw == kDistanceAbandoned) continue;
      const int d = Card_PriorDistance(c, raw / 24);
      if (d > limit) continue;
      // Into its place; the farthest of a full list drops out.
      int at = 0;
      while (at < n && rec.distances[at] <= d) ++at;
      if (at >= 9) continue;
      const int last = std::min(n, 8);
      for (int k = last; k > at; --k) {
        rec.codes[k] = rec.codes[k - 1];
        rec.rawCodes[k] = rec.rawCodes[k - 1];
        rec.distances[k] = rec.distances[k - 1];
      }
      rec.codes[at] = rec.rawCodes[at] = c;
      rec.distances[at] = static_cast<uint16_t>(d);
      n = std::min(n + 1, 9);
    }
  }
}
