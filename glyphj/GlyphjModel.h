// The process-wide model of glyphj.
//
// glyphj.db: five blocks, no header: symbol means (421 x 64), prototypes
// (5 a class for 0..6354, 8 a class for 6355..6775, 64 bytes each), cluster
// centres (256 x 64), class means in cluster-table order (6776 x 64), and
// 69804 unused bytes followed by the 64 x 768 int16 projection matrix.
// glyphj.cls: the cluster table, 6776 class positions then 258 bounds
// (int16 little-endian); cluster c owns positions bound[c]..bound[c+1]-1,
// and positions 6693..6775 (the vertical forms) belong to no cluster.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphj {

inline constexpr int kClasses = 6776;
inline constexpr int kSymbolFirst = 6355;
inline constexpr int kSymbolClasses = 421;
inline constexpr int kVerticalFirst = 6693;
inline constexpr int kClusters = 256;
inline constexpr int kFeature = 64;
inline constexpr int kRaw = 768;

inline constexpr size_t kSymbolMeansBytes = 26944;
inline constexpr size_t kPrototypesBytes = 2249152;
inline constexpr size_t kCentresBytes = 16384;
inline constexpr size_t kClassMeansBytes = 433664;
inline constexpr size_t kUnusedBytes = 69804;
inline constexpr size_t kMatrixBytes = 168108;  // with the unused bytes before it
inline constexpr size_t kModelBytes =
    kSymbolMeansBytes + kPrototypesBytes + kCentresBytes + kClassMeansBytes + kMatrixBytes;
static_assert(kModelBytes == 2894252);
static_assert(kUnusedBytes + 2 * 64 * 768 == kMatrixBytes);
inline constexpr size_t kClusterTableBytes = 2 * (kClasses + kClusters + 2);

struct Model {
  std::vector<uint8_t> symbolMeans;  // 421 x 64
  std::vector<uint8_t> prototypes;   // block 2
  std::vector<uint8_t> centres;      // 256 x 64
  std::vector<uint8_t> classMeans;   // 6776 x 64, by position
  std::vector<int16_t> matrix;       // 64 x 768
  std::vector<int16_t> positions;    // 6776 class indices
  std::vector<int16_t> bounds;       // 258
  // Per class: offset of its first prototype in block 2 and their count.
  std::vector<uint32_t> protoOffset;
  std::vector<uint8_t> protoCount;
};

// Parses the two files; false (and *out untouched) when either has the
// wrong size or the cluster table does not divide 0..6775 as it must.
bool ParseModel(const std::vector<uint8_t>& db, const std::vector<uint8_t>& cls, Model* out);

// The loaded model, or null before a successful GTTQ_GLYPHJ_Initial.
const Model* LoadedModel();
// Loads folder + "glyphj.db" and "glyphj.cls" once per process.
int LoadOnce(const char* folder);

}  // namespace glyphj
