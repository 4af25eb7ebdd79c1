/*
 * Turns a glyph bitmap into at most ten ranked classes with their distances. Each search projects
 * the glyph to a 64-byte vector and ranks prototypes by squared distance to it. The caller's box
 * area serves both ways, so box values are copied out before classes are written over them. The
 * square image and vector sit in one static scratch that the glyph rules measure afterwards: they
 * must run before another glyph is described, and calls must not overlap.
 */
#include "classifier.h"

#include <algorithm>

#include "engine_state.h"
#include "glyph_rules.h"

namespace idscanx {
namespace {

constexpr int kFar = 1000000;

struct Scratch {
  SquareImage square{};
  RawFeatures raw{};
  ProjectedFeatures projected{};
};
Scratch& Work() {
  static Scratch s;
  return s;
}

// A ranked list of (distance, value) pairs; the preset slots carry value -1
// and are never emitted.
template <int N>
struct RankedList {
  int dist[N];
  int value[N];
  RankedList() {
    // Presets fall from 1000000, so the bound starts at 1000000 - (N - 1) and reaches 1000000 only
    // after N - 1 insertions; a distance given up as kFar is therefore never taken in.
    for (int k = 0; k < N; ++k) dist[k] = kFar - k, value[k] = -1;
  }
  int Bound() const { return dist[N - 1]; }
  void Insert(int d, int v) {
    if (d >= dist[N - 1]) return;
    int at = 0;
    while (at < N && dist[at] <= d) ++at;
    for (int k = N - 1; k > at; --k) dist[k] = dist[k - 1], value[k] = value[k - 1];
    dist[at] = d;
    value[at] = v;
  }
  int Emit(uint16_t* classes, uint16_t* distances) const {
    int n = 0;
    for (int k = 0; k < N && n < kMaxCandidates; ++k) {
      if (value[k] < 0) continue;
      // Several prototypes can share a class; the nearest, met first, gives the distance.
      if (std::find(classes, classes + n, uint16_t(value[k])) != classes + n) continue;
      classes[n] = uint16_t(value[k]);
      distances[n] = uint16_t(OutputDistance(dist[k]));
      ++n;
    }
    return n;
  }
};

struct Box {
  int bandTop, bandBottom, glyphTop, glyphBottom, typical, mid, unit;
};
// Copies the values because the same area later receives the classes. A band of 10..69 gives mid
// 40 and unit 50.
Box ReadBox(const uint16_t* area) {
  Box b{area[0], area[1], area[2], area[3], area[4], 0, 0};
  b.mid = b.bandTop + (b.bandBottom - b.bandTop + 1) / 2;
  b.unit = ((b.bandBottom - b.bandTop) * 5 + 5) / 6;
  return b;
}

const uint8_t* Describe(const uint8_t* glyph, int w, int h) {
  Scratch& s = Work();
  NormaliseGlyph(glyph, w, h, s.square);
  ExtractGlyphFeatures(s.square, s.raw);
  ProjectGlyphFeatures(s.raw, Engine().model.projection, s.projected);
  return s.projected.data();
}

// The size gate applies to the general caller alone. After it, an elongated shape settles the
// answer; otherwise the glyph must be under half the typical height, when one is known, and keep
// to one half of the band or be short.
bool SmallGlyph(int w, int h, const Box& b, bool narrow) {
  const bool sized = std::max(w, h) <= 16 || std::min(w, h) < 8;
  if (!narrow && !sized) return false;
  if (w >= 3 * h || h >= 4 * w) return true;
  const bool shortGlyph = narrow ? (h < b.unit / 3 && h < 16) : h < b.unit / 3;
  return (b.typical == 0 || h < b.typical / 2) &&
         (b.glyphTop >= b.mid || b.mid >= b.glyphBottom || shortGlyph);
}

int SmallGlyphPath(const uint8_t* v, int w, int h, const Box& b, uint16_t* classes,
                   uint16_t* distances) {
  ProtoList which = w >= 3 * h               ? ProtoList::A
                    : h >= 4 * w             ? ProtoList::B
                    : b.glyphTop >= b.mid    ? ProtoList::C
                    : b.glyphBottom <= b.mid ? ProtoList::D
                                             : ProtoList::E;
  const ModelSections& m = Engine().model;
  const int16_t* list = ListOf(which);
  int len = 0;
  while (list[len] != -1) ++len;
  thread_local std::vector<int> dist, cls;
  thread_local std::vector<char> picked;
  dist.assign(size_t(len), 0);
  cls.assign(size_t(len), 0);
  picked.assign(size_t(len), 0);
  for (int i = 0; i < len; ++i) {
    dist[size_t(i)] = FullDistance(v, m.Prototype(list[i]));
    cls[size_t(i)] = m.prototypeClass[size_t(list[i])];
  }
  int n = 0;
  // An unpicked entry remains on every pass, as pick stays below len. A pick is used up even when
  // its class is a repeat or out of range, so fewer than ten may come out.
  for (int pick = 0; pick < len && n < kMaxCandidates; ++pick) {
    int best = -1;
    for (int i = 0; i < len; ++i)
      if (!picked[size_t(i)] && (best < 0 || dist[size_t(i)] < dist[size_t(best)])) best = i;
    picked[size_t(best)] = 1;
    const int c = cls[size_t(best)];
    if (c >= kClassCount || std::find(classes, classes + n, uint16_t(c)) != classes + n) continue;
    classes[n] = uint16_t(c);
    distances[n] = uint16_t(OutputDistance(dist[size_t(best)]));
    ++n;
  }
  return n;
}

}  // namespace

const SquareImage& LastSquareImage() { return Work().square; }
const ProjectedFeatures& LastProjection() { return Work().projected; }

int ApplyGlyphRules(uint16_t* distances, int count, int w, int h, uint16_t* classes) {
  return ApplyGlyphRulesWith(MeasureRuns(LastSquareImage()), distances, count, w, h, classes);
}

int FullDistance(const uint8_t* a, const uint8_t* b) {
  int s = 0;
  for (int i = 0; i < 64; ++i) {
    const int d = int(a[i]) - int(b[i]);
    s += d * d;
  }
  return s;
}

// Tests the sum after each 16 bytes; a sum equal to the bound is still returned, and Insert turns
// it away.
int BoundedDistance(const uint8_t* a, const uint8_t* b, int bound) {
  int s = 0;
  for (int g = 0; g < 4; ++g) {
    for (int i = g * 16; i < g * 16 + 16; ++i) {
      const int d = int(a[i]) - int(b[i]);
      s += d * d;
    }
    if (s > bound) return kFar;
  }
  return s;
}

// Acts only when the first candidate is level 2. A level 1 candidate is discounted by 5% and moves
// up one place when that beats its neighbour: behind a 100, a 103 becomes 97 and takes the lead.
void PreferLevelOne(uint16_t* classes, uint16_t* distances, int count) {
  if (count <= 1 || classes[0] < 3755 || classes[0] > 6762) return;
  for (int i = 1; i < count; ++i) {
    if (classes[i] >= 3755) continue;
    distances[i] = uint16_t(int(distances[i] * 0.95));
    if (distances[i] < distances[i - 1]) std::swap(classes[i], classes[i - 1]);
  }
}

int ClassifyGeneralGlyph(const uint8_t* glyph, int w, int h, uint16_t* area, uint16_t* distances) {
  if (!Engine().ModelLoaded()) return 0;
  const Box b = ReadBox(area);
  const uint8_t* v = Describe(glyph, w, h);
  int n;
  if (SmallGlyph(w, h, b, false)) {
    n = SmallGlyphPath(v, w, h, b, area, distances);
  } else {
    const ModelSections& m = Engine().model;
    RankedList<30> clusters;
    for (int c = 0; c < kClusters; ++c) {
      const int d = c < 30 ? FullDistance(v, m.Centre(c)) : BoundedDistance(v, m.Centre(c), clusters.Bound());
      clusters.Insert(d, c);
    }
    RankedList<25> protos;
    for (int k = 0; k < 30; ++k) {
      const int c = clusters.value[k];
      if (c < 0) continue;
      // Prototypes lie grouped by cluster, with clusterEnds holding where each group stops: ends
      // of 40 and 65 for clusters 0 and 1 give cluster 1 the prototypes 40..64.
      const int from = c == 0 ? 0 : m.clusterEnds[size_t(c - 1)];
      const int to = m.clusterEnds[size_t(c)];
      for (int p = from; p < to; ++p)
        protos.Insert(BoundedDistance(v, m.Prototype(p), protos.Bound()), m.prototypeClass[size_t(p)]);
    }
    n = protos.Emit(area, distances);
  }
  PreferLevelOne(area, distances, n);
  return ApplyGlyphRules(distances, n, w, h, area);
}

int ClassifyNarrowGlyph(const uint8_t* glyph, int w, int h, uint16_t* area, uint16_t* distances) {
  if (!Engine().ModelLoaded()) return 0;
  const Box b = ReadBox(area);
  const uint8_t* v = Describe(glyph, w, h);
  if (SmallGlyph(w, h, b, true)) {
    const int n = SmallGlyphPath(v, w, h, b, area, distances);
    return ApplyGlyphRules(distances, n, w, h, area);
  }
  const ModelSections& m = Engine().model;
  RankedList<30> list;
  for (int p = 0; p < kNarrowSearched; ++p)
    list.Insert(BoundedDistance(v, m.Narrow(p), list.Bound()), m.narrowClass[size_t(p)]);
  int n = list.Emit(area, distances);
  n = ApplyGlyphRules(distances, n, w, h, area);
  // Scaled after the glyph rules, which thus see the plain distances; 1200 leaves as 500. Small
  // glyphs returned above are not scaled.
  for (int i = 0; i < n; ++i) distances[i] = uint16_t(5 * distances[i] / 12);
  return n;
}

int ClassifyListedGlyph(const uint8_t* glyph, int w, int h, const int16_t* list, uint16_t* area,
                        uint16_t* distances) {
  if (list == nullptr || !Engine().ModelLoaded()) return 0;
  const uint8_t* v = Describe(glyph, w, h);
  const ModelSections& m = Engine().model;
  RankedList<20> ranked;
  int accepted = 0;
  for (int i = 0; list[i] != -1; ++i) {
    const uint8_t* proto = m.Prototype(list[i]);
    const int d = accepted < 20 ? FullDistance(v, proto) : BoundedDistance(v, proto, ranked.Bound());
    // Insert's own test, made before Insert moves the bound, so accepted counts entries taken in;
    // at 20 no preset slot is left.
    if (d < ranked.Bound()) ++accepted;
    ranked.Insert(d, m.prototypeClass[size_t(list[i])]);
  }
  return ranked.Emit(area, distances);
}

int ClassifySingleBox(int w, uint16_t* block, int h, uint8_t* glyph) {
  CleanGlyph(glyph, w, h);
  return h < 4 * w ? ClassifyGeneralGlyph(glyph, w, h, block, block + 20)
                   : ClassifyNarrowGlyph(glyph, w, h, block, block + 20);
}

}  // namespace idscanx
