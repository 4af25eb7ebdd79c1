// Sizes of the character model mp40.db and its views. The sections are
// read in place from the file image (little-endian host, 4-byte aligned
// section starts); every length is checked when the image is parsed.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace idscanx {

static_assert(std::endian::native == std::endian::little, "model sections are read in place");

inline constexpr int kClusters = 512;        // coarse clusters
inline constexpr int kDims = 64;             // projected dimensions
inline constexpr int kRawFeatures = 768;     // raw feature values
inline constexpr int kClassCount = 9786;     // class indices 0..9785
inline constexpr int kNarrowSlots = 1004;    // narrow prototypes carried
inline constexpr int kNarrowSearched = 721;  // narrow prototypes searched
inline constexpr int kSectionCount = 10;
inline constexpr int kPairStarts = 32768;    // section 10 entries

// Views of one parsed model image; valid while the image lives.
struct ModelSections {
  std::span<const uint16_t> clusterEnds;    // 1: per cluster, end of its prototypes
  std::span<const int16_t> projection;      // 2: kDims rows of kRawFeatures
  std::span<const uint8_t> prototypes;      // 3: P x kDims, cluster by cluster
  std::span<const int16_t> prototypeClass;  // 4: class of each prototype
  std::span<const uint8_t> centres;         // 5: kClusters x kDims
  std::span<const uint8_t> narrow;          // 6: kNarrowSlots x kDims
  std::span<const int16_t> narrowClass;     // 7: class of each narrow prototype
  std::span<const uint16_t> classCode;      // 8: character code of each class
  std::span<const int16_t> successors;      // 9: successor lists, each ended by 0
  std::span<const uint16_t> pairStart;      // 10: list start per (code & 0x7FFF)
  int prototypeCount = 0;                   // P

  const uint8_t* Prototype(int i) const { return prototypes.data() + size_t(i) * kDims; }
  const uint8_t* Centre(int c) const { return centres.data() + size_t(c) * kDims; }
  const uint8_t* Narrow(int i) const { return narrow.data() + size_t(i) * kDims; }
  // Character code of a class; 0 for an index outside the table.
  uint16_t CodeOf(int cls) const {
    return cls >= 0 && size_t(cls) < classCode.size() ? classCode[size_t(cls)] : 0;
  }
};

// The nine fixed prototype lists of mp40.lst: small-glyph lists A..E, then
// the field lists 1..4. Each list holds section-3 indices ended by -1.
enum class ProtoList { A, B, C, D, E, Field1, Field2, Field3, Field4 };
inline constexpr int kListCount = 9;
using PrototypeLists = std::array<std::vector<int16_t>, kListCount>;

}  // namespace idscanx
