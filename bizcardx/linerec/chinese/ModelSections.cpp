/*
 * Checks the tables of a model file, then publishes two of them in host form, ClusterEnds and
 * Card_ProjectionWeights. Card_CheckRecogniserSections reads and parses the cluster file and
 * passes the ends on to the main check. Both globals are written only after the checks pass, so a
 * refused model leaves their former contents. Each refusal returns kCardNoMemory, whatever the
 * cause.
 */
#include "chinese/ModelSections.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ModelFile.h"
#include "bizcardx/Card50.h"
#include "chinese/ClassTables.h"
#include "win/regularfile.h"

uint16_t ClusterEnds[kClusterCount];
int16_t Card_ProjectionWeights[kFeatureDims * kRawFeatureBytes];

bool Card_ParseClusterEnds(const uint8_t* bytes, size_t size, uint16_t* out) {
  if (bytes == nullptr || size != 2 * kClusterCount) return false;
  uint16_t prev = 0;
  for (int c = 0; c < kClusterCount; ++c) {
    const uint16_t v = Card_ReadU16(bytes, c);
    // Equal neighbours pass, so a cluster may be empty: ends 5, 5, 9 leave the second without
    // prototypes.
    if (v < prev || v > kPrototypeCount) return false;
    out[c] = prev = v;
  }
  return prev == kPrototypeCount;
}

int32_t Card_CheckRecogniserSectionsWith(const uint8_t* file, size_t size,
                                         const uint16_t* clusterEnds) {
  if (file == nullptr || size < kFieldModelOffset || clusterEnds == nullptr)
    return kCardNoMemory;
  const uint8_t* codes = file + kCardSectionOffsets[kSectionPrototypeCodes];
  for (int i = 0; i < kPrototypeCount; ++i)
    if (Card_ReadU16(codes, i) >= kClassCount) return kCardNoMemory;
  const uint8_t* partners = file + kCardSectionOffsets[kSectionWordPartners];
  // endAt[i]: whether a list starting at i meets its end mark in the section.
  std::vector<uint8_t> ended(kWordIndexEntries + 1, 0);
  // Going backwards, an entry inherits the answer of its successor. The extra last element stays
  // 0, so a list that runs off the section counts as not ended.
  for (int i = kWordIndexEntries - 1; i >= 0; --i) {
    const uint16_t v = Card_ReadU16(partners, i);
    if (v != kNoWord && v >= kWordIndexEntries) return kCardNoMemory;
    ended[i] = v == kNoWord ? 1 : ended[i + 1];
  }
  const uint8_t* index = file + kCardSectionOffsets[kSectionWordIndex];
  for (int i = 0; i < kWordIndexEntries; ++i) {
    const uint16_t v = Card_ReadU16(index, i);
    if (v == kNoWord) continue;
    if (v >= kWordIndexEntries || !ended[v]) return kCardNoMemory;
  }
  uint16_t prev = 0;
  for (int c = 0; c < kClusterCount; ++c) {
    if (clusterEnds[c] < prev || clusterEnds[c] > kPrototypeCount) return kCardNoMemory;
    prev = clusterEnds[c];
  }
  if (prev != kPrototypeCount) return kCardNoMemory;
  std::memcpy(ClusterEnds, clusterEnds, sizeof ClusterEnds);
  const uint8_t* m = file + kCardSectionOffsets[kSectionProjection];
  // Weights are assembled from bytes, lowest first, so neither host order nor alignment matters.
  for (int i = 0; i < kFeatureDims * kRawFeatureBytes; ++i)
    Card_ProjectionWeights[i] = static_cast<int16_t>(Card_ReadU16(m, i));
  return 0;
}

int32_t Card_CheckRecogniserSections(const uint8_t* file, size_t size, const std::string& folder) {
  std::vector<uint8_t> bytes;
  if (!win::ReadRegularFile(folder + kClusterFileName, &bytes, 2 * kClusterCount)) return kCardNoMemory;
  uint16_t ends[kClusterCount];
  if (!Card_ParseClusterEnds(bytes.data(), bytes.size(), ends)) return kCardNoMemory;
  return Card_CheckRecogniserSectionsWith(file, size, ends);
}
