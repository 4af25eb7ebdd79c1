// The model file of glyphk and the handle that holds it.
//
// Layout (little-endian, no padding): a 24-byte header of ten int16 words
// and one int32, then sections A (lead block), B (mean, featureDim int16),
// C (projection, projDim x featureDim int16), D (prototypes, P x projDim
// int8), E (codes, P uint16), F (cluster centres, C x projDim int8), G
// (cluster ends, C int16) and H (auxiliary bytes, P int8, only when auxFlag).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphk {

inline constexpr int kFeatureDim = 392;
inline constexpr int kHeaderSize = 24;
inline constexpr int kMaxClustersKept = 128;

struct ModelHeader {
  int16_t leadCount = 0;
  int16_t leadWidth = 0;
  int16_t featureDim = 0;
  int16_t projDim = 0;
  int16_t reserved = 0;
  int16_t prototypeCount = 0;
  int16_t clusterCount = 0;
  int16_t clustersKept = 0;
  int16_t clusterSplit = 0;
  int16_t auxFlag = 0;
  int32_t reserved2 = 0;
};

// Validates and indexes a model image; returns false (and leaves *out
// untouched) when the header or the length cannot describe a usable model.
struct ModelView {
  ModelHeader header;
  const uint8_t* lead = nullptr;
  const uint8_t* mean = nullptr;        // featureDim int16
  const uint8_t* projection = nullptr;  // projDim x featureDim int16
  const int8_t* prototypes = nullptr;   // P x projDim
  const uint8_t* codes = nullptr;       // P uint16
  const int8_t* centres = nullptr;      // C x projDim
  const uint8_t* ends = nullptr;        // C int16
  const int8_t* aux = nullptr;          // P, or null
};
bool IndexModel(const std::vector<uint8_t>& file, ModelView* out);

}  // namespace glyphk

// Decoded for the matchers: the int16 sections are copied out of the file
// image once at load, so the hot loops read aligned native values.
struct GlyphkHandle {
  glyphk::ModelView view;
  std::vector<uint8_t> file;
  std::vector<int16_t> mean;
  std::vector<int16_t> projection;
  std::vector<uint16_t> codes;
  std::vector<int32_t> ends;
  // Nonzero when the processor has the packed 16-bit multiply-add (SSE2);
  // tests clear it to force the portable path.
  int packed = 0;
};

namespace glyphk {
// Builds a handle from a file image already in memory; null when refused.
GlyphkHandle* CreateHandle(std::vector<uint8_t> file);
}  // namespace glyphk
