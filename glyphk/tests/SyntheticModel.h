// Model files written by the tests: a header and sections filled from a
// spec, so each test states only the numbers it is about.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace glyphk_test {

struct ModelSpec {
  int leadCount = 0;
  int leadWidth = 1;
  int featureDim = 392;
  int projDim = 8;
  int clustersKept = 1;
  int clusterSplit = 0;
  bool aux = false;
  std::vector<int16_t> mean;        // featureDim, zero when empty
  std::vector<int16_t> projection;  // projDim x featureDim, zero when empty
  std::vector<std::vector<int8_t>> prototypes;
  std::vector<uint16_t> codes;
  std::vector<std::vector<int8_t>> centres;
  std::vector<int> ends;
  std::vector<int8_t> auxBytes;
  // Header overrides (unset: counted from the sections).
  std::optional<int> prototypeCount;
  std::optional<int> clusterCount;
};

inline void PutI16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

inline std::vector<uint8_t> WriteModel(const ModelSpec& s) {
  std::vector<uint8_t> out;
  const int P = s.prototypeCount.value_or(static_cast<int>(s.prototypes.size()));
  const int C = s.clusterCount.value_or(static_cast<int>(s.centres.size()));
  for (int v : {s.leadCount, s.leadWidth, s.featureDim, s.projDim, 0x5555, P, C, s.clustersKept,
                s.clusterSplit, s.aux ? 1 : 0})
    PutI16(out, v);
  for (int i = 0; i < 4; ++i) out.push_back(0xEE);
  for (int i = 0; i < std::max(0, s.leadCount * s.leadWidth); ++i) out.push_back(0x77);
  for (int i = 0; i < s.featureDim; ++i) PutI16(out, s.mean.empty() ? 0 : s.mean[i]);
  for (int i = 0; i < s.projDim * s.featureDim; ++i) PutI16(out, s.projection.empty() ? 0 : s.projection[i]);
  for (const auto& p : s.prototypes)
    for (int j = 0; j < s.projDim; ++j) out.push_back(static_cast<uint8_t>(j < static_cast<int>(p.size()) ? p[j] : 0));
  for (uint16_t c : s.codes) PutI16(out, c);
  for (const auto& c : s.centres)
    for (int j = 0; j < s.projDim; ++j) out.push_back(static_cast<uint8_t>(j < static_cast<int>(c.size()) ? c[j] : 0));
  for (int e : s.ends) PutI16(out, e);
  if (s.aux)
    for (int8_t a : s.auxBytes) out.push_back(static_cast<uint8_t>(a));
  return out;
}

// A vector of projDim values with v in its first place: its squared distance
// to the zero projection is v * v.
inline std::vector<int8_t> At(int v) { return {static_cast<int8_t>(v)}; }

// A random model of a valid shape; the projection spans the whole int16
// range so the sums wrap.
inline ModelSpec RandomModel(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
  ModelSpec s;
  s.projDim = 8 * pick(1, 8);
  const int C = pick(2, 20);
  s.clusterSplit = pick(0, C);
  s.clustersKept = pick(1, std::min(C, 12));
  s.aux = pick(0, 1) == 1;
  s.mean.resize(392);
  for (auto& m : s.mean) m = static_cast<int16_t>(pick(-32768, 32767));
  s.projection.resize(static_cast<size_t>(s.projDim) * 392);
  for (auto& v : s.projection) v = static_cast<int16_t>(pick(0, 9) == 0 ? (pick(0, 1) ? 32767 : -32768) : pick(-3000, 3000));
  int P = 0;
  for (int c = 0; c < C; ++c) {
    std::vector<int8_t> centre(s.projDim);
    for (auto& v : centre) v = static_cast<int8_t>(pick(-128, 127));
    s.centres.push_back(centre);
    P += pick(0, 30);
    s.ends.push_back(P);
  }
  if (P == 0) {
    P = 1;
    s.ends.back() = 1;
  }
  for (int p = 0; p < P; ++p) {
    std::vector<int8_t> v(s.projDim);
    for (auto& x : v) x = static_cast<int8_t>(pick(-128, 127));
    s.prototypes.push_back(v);
    s.codes.push_back(static_cast<uint16_t>(pick(0, 3) == 0 ? pick(7428, 7478) : pick(0, 60)));
    s.auxBytes.push_back(static_cast<int8_t>(pick(-128, 127)));
  }
  return s;
}

}  // namespace glyphk_test
