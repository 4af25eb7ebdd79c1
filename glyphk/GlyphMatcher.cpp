/*
 * Reduces a raw feature to a short signed vector and ranks the model's prototypes by squared
 * distance to it. The search first keeps the nearest cluster centres, then compares only the
 * prototypes of those clusters, and finally writes the distinct codes in order of distance. Both
 * stages share one kind of fixed-length sorted list, whose last distance serves as the limit for
 * stopping a comparison early. The vector must come from the same model that is searched. A
 * separate last step adjusts an emitted list for very narrow or very flat characters and sorts it
 * again.
 */
#include "GlyphMatcher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glyphk {
namespace {

// Above any real distance: 64 values that each differ by at most 255 sum to no more than 4161600.
constexpr uint32_t kUnfilled = 100000000;
constexpr int kPrototypeSlots = 40;

// 64 times the whole square root, so 250 becomes 960. The table is built on the first call, and x
// must lie in 0..255.
int RootTransform(int x) {
  static const struct Table {
    int16_t v[256];
    Table() {
      for (int i = 0; i < 256; ++i) {
        int r = 0;
        while ((r + 1) * (r + 1) <= i) ++r;
        v[i] = static_cast<int16_t>(64 * r);
      }
    }
  } table;
  return table.v[x];
}

// A sorted list of (index, distance) of fixed length; a new entry goes after
// those with an equal distance, the last one drops out.
struct RankList {
  int index[kMaxClustersKept > kPrototypeSlots ? kMaxClustersKept : kPrototypeSlots];
  uint32_t dist[kMaxClustersKept > kPrototypeSlots ? kMaxClustersKept : kPrototypeSlots];
  int size = 0;

  // Empty slots get rising distances, so the list is sorted from the start and real entries push
  // them out from the end.
  void Reset(int n) {
    size = n;
    for (int i = 0; i < n; ++i) {
      index[i] = -1;
      dist[i] = kUnfilled + static_cast<uint32_t>(i);
    }
  }
  uint32_t Bound() const { return dist[size - 1]; }
  // The check against the last distance also ends the search loop, because some entry is then
  // known to be larger than d. With distances 3, 5, 9, inserting 5 gives 3, 5, 5 with the new one
  // last.
  void Insert(int idx, uint32_t d) {
    if (d >= Bound()) return;
    int at = 0;
    while (dist[at] <= d) ++at;
    for (int k = size - 1; k > at; --k) {
      index[k] = index[k - 1];
      dist[k] = dist[k - 1];
    }
    index[at] = idx;
    dist[at] = d;
  }
};

uint16_t Saturate16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }

}  // namespace

void Project(const GlyphkHandle& model, const uint8_t raw[392], int8_t* projected, bool packed) {
  const int F = model.view.header.featureDim;
  const int D = model.view.header.projDim;
  // The packed path loads this array with an aligned instruction, while the projection rows are
  // loaded unaligned. The feature length, 392, is a multiple of 8, so no remainder loop is needed.
  alignas(16) int16_t t[kFeatureDim];
  for (int i = 0; i < F; ++i)
    t[i] = static_cast<int16_t>(static_cast<uint16_t>(RootTransform(raw[i]) - model.mean[i]));
  for (int j = 0; j < D; ++j) {
    const int16_t* row = &model.projection[static_cast<size_t>(j) * F];
    // Products and sums wrap in 32 bits alike on both paths.
    uint32_t s = 0;
#if defined(__SSE2__)
    if (packed) {
      __m128i acc = _mm_setzero_si128();
      for (int i = 0; i < F; i += 8) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        acc = _mm_add_epi32(acc, _mm_madd_epi16(a, b));
      }
      alignas(16) uint32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
      s = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    } else
#endif
    {
      for (int i = 0; i < F; ++i)
        s += static_cast<uint32_t>(static_cast<int32_t>(t[i]) * static_cast<int32_t>(row[i]));
    }
    // Keeps the upper half of the sum with its sign; a result of 200 is cut to 127, and -128 never
    // appears.
    const int32_t v = static_cast<int32_t>(s) >> 16;
    projected[j] = static_cast<int8_t>(std::clamp(v, -127, 127));
  }
}

// Works in groups of 8, so n must be a multiple of 8. A sum returned early is partial but already
// at or above bound, and RankList refuses it just as it would the full sum.
uint32_t DistancePortable(const int8_t* a, const int8_t* b, int n, uint32_t bound) {
  uint32_t sum = 0;
  for (int i = 0; i < n; i += 8) {
    for (int k = i; k < i + 8; ++k) {
      const int d = a[k] - b[k];
      sum += static_cast<uint32_t>(d * d);
    }
    if (sum >= bound) return sum;
  }
  return sum;
}

uint32_t DistancePacked(const int8_t* a, const int8_t* b, int n) {
#if defined(__SSE2__)
  // Flipping the top bit adds 128 to both sides, which cancels in the difference: -3 and 5 become
  // 125 and 133, still 8 apart, and add 64. This allows widening with zeros.
  const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = _mm_setzero_si128();
  for (int i = 0; i < n; i += 8) {
    // Signed bytes offset to unsigned, widened to 16 bits, subtracted, squared.
    const __m128i va = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i)), bias);
    const __m128i vb = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)), bias);
    const __m128i diff = _mm_sub_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(diff, diff));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
#else
  return DistancePortable(a, b, n, UINT32_MAX);
#endif
}

// The result holds at most ten entries, and out is not touched past the returned count. The packed
// and portable paths rank alike, since they differ only for distances the lists refuse.
int Match(const GlyphkHandle& model, Matcher matcher, const int8_t* projected, GlyphCandidates* out,
          bool packed) {
  const ModelHeader& h = model.view.header;
  const int D = h.projDim;
  int first = 0, last = h.clusterCount;
  int kept = h.clustersKept;
  if (matcher == Matcher::FirstGroup) last = h.clusterSplit;
  if (matcher == Matcher::SecondGroup) {
    first = h.clusterSplit;
    // The second group may hold fewer clusters than the model keeps. With none at all kept becomes
    // 0, and the return below protects the list, which needs at least one slot.
    kept = std::min<int>(kept, h.clusterCount - h.clusterSplit);
  }
  if (kept <= 0) return 0;
  auto distance = [&](const int8_t* v, uint32_t bound) {
    return packed ? DistancePacked(projected, v, D) : DistancePortable(projected, v, D, bound);
  };

  RankList clusters;
  clusters.Reset(kept);
  // Clusters come in rising order and ties go behind, so of two equally distant centres the lower
  // index ranks first.
  for (int c = first; c < last; ++c)
    clusters.Insert(c, distance(model.view.centres + static_cast<size_t>(c) * D, clusters.Bound()));

  RankList prototypes;
  prototypes.Reset(kPrototypeSlots);
  for (int k = 0; k < kept; ++k) {
    const int c = clusters.index[k];
    if (c < 0) continue;  // a slot no cluster filled
    // The ends are running totals over one prototype array, so a cluster starts where the one
    // before it ends; equal ends give an empty range.
    const int begin = c == 0 ? 0 : model.ends[c - 1];
    const int end = model.ends[c];
    for (int p = begin; p < end; ++p) {
      // The comparison is signed, so codes from 0x8000 up count as negative and are not skipped.
      if (matcher == Matcher::NoJamo && static_cast<int16_t>(model.codes[p]) >= kJamoFirst) continue;
      prototypes.Insert(p, distance(model.view.prototypes + static_cast<size_t>(p) * D, prototypes.Bound()));
    }
  }

  int n = 0;
  // Several prototypes can share a code; only the nearest one is emitted. If the 40 slots hold
  // fewer than ten distinct codes, the list is simply shorter.
  for (int slot = 0; slot < kPrototypeSlots && n < 10; ++slot) {
    const int p = prototypes.index[slot];
    if (p < 0) break;
    const uint16_t code = model.codes[p];
    if (std::find(out->code, out->code + n, code) != out->code + n) continue;
    out->code[n] = code;
    out->aux[n] = model.view.aux ? static_cast<uint16_t>(static_cast<int16_t>(model.view.aux[p])) : 0;
    // The largest distance shifted by 5 is 130050, which does not fit 16 bits, hence the
    // saturation.
    out->dist[n] = Saturate16(prototypes.dist[slot] >> 5);
    ++n;
  }
  return n;
}

void ApplyAspectFixups(GlyphCandidates* out, int count, int w, int h, int mode) {
  auto find = [&](uint16_t code, int from) {
    for (int i = from; i < count; ++i)
      if (out->code[i] == code) return i;
    return -1;
  };
  // Raises a distance by a sixth, so 600 becomes 700, and 60000 stops at 65535.
  auto plusSixth = [](uint16_t d) { return Saturate16(d + d / 6u); };
  bool marked = false;
  bool sort = false;
  // Both shape tests are strict: at height 50 a width of 10 is not narrow, while at height 51 it
  // is.
  if (5 * w < h) {
    if (mode == 86) {
      // The search starts at 1 because a hyphen already in first place has nothing to gain;
      // further down, its distance drops by a quarter, 400 to 300.
      if (int i = find(kCodeFullHyphen, 1); i >= 0) {
        out->dist[i] = static_cast<uint16_t>(out->dist[i] - out->dist[i] / 4);
        marked = true;
      }
      if (int i = find(kCodeFullBar, 0); i >= 0) {
        out->dist[i] = plusSixth(out->dist[i]);
        marked = true;
      }
    } else {
      if (int i = find(kCodeFullHyphen, 0); i >= 0) {
        out->dist[i] = Saturate16(2u * out->dist[i]);
        marked = true;
      }
      if (int i = find(kCodeJamoI, 0); i >= 0) {
        out->dist[i] = plusSixth(out->dist[i]);
        marked = true;
      }
    }
    sort = marked;
  } else if (5 * h < w) {
    if (int i = find(kCodeJamoEu, 0); i >= 0) out->dist[i] = plusSixth(out->dist[i]);
    sort = true;
  }
  if (!sort) return;
  // Code, aux and distance must move together. Swaps need a strictly smaller distance, so a list
  // already in order stays as it is.
  for (int i = 0; i < count; ++i) {
    for (int k = i + 1; k < count; ++k) {
      if (out->dist[k] < out->dist[i]) {
        std::swap(out->code[i], out->code[k]);
        std::swap(out->aux[i], out->aux[k]);
        std::swap(out->dist[i], out->dist[k]);
      }
    }
  }
}

}  // namespace glyphk
