// The Chinese recogniser's view of the main model file's sections, and the
// checks and cluster table that initialisation loads beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kPrototypeCount = 19470;
inline constexpr int kClusterCount = 320;
inline constexpr int kSymbolPrototypeCount = 370;
inline constexpr int kFeatureDims = 64;
inline constexpr int kRawFeatureBytes = 768;
inline constexpr int kWordIndexEntries = 32256;
inline constexpr int kClassBiasEntries = 10000;
inline constexpr uint16_t kNoWord = 0xFFFF;
inline constexpr const char* kClusterFileName = "TQCardreader.cls";

enum CardSection {
  kSectionPrototypeCodes,
  kSectionProjection,
  kSectionPrototypes,
  kSectionClusterCentres,
  kSectionSymbolPrototypes,
  kSectionWordIndex,
  kSectionWordPartners,
  kSectionClassBias,
};

// Exclusive end of each cluster's run of prototypes, loaded with the model.
extern uint16_t ClusterEnds[kClusterCount];
// ProjectionMatrix decoded to host order (64 rows of 768 weights).
extern int16_t Card_ProjectionWeights[kFeatureDims * kRawFeatureBytes];

inline uint16_t Card_ReadU16(const uint8_t* p, size_t i) {
  return static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
}

// Checks the recogniser sections of a whole model file (at least up to the
// field model) and reads the cluster file from folder (ending in '/'):
// class codes below 9750, word index entries 0xFFFF or below 32256 with their
// lists ended inside WordPartners, partners below 32256, a cluster table of
// 320 ascending ends reaching 19470. 0 when sound (the projection and
// cluster tables then hold the model's), else 0x80000001.
int32_t Card_CheckRecogniserSections(const uint8_t* file, size_t size, const std::string& folder);
// Takes a cluster table and projection from memory (tests, the builder).
int32_t Card_CheckRecogniserSectionsWith(const uint8_t* file, size_t size,
                                         const uint16_t* clusterEnds);
// Reads 320 little-endian words; false when the bytes are not a sound table.
bool Card_ParseClusterEnds(const uint8_t* bytes, size_t size, uint16_t* out);
