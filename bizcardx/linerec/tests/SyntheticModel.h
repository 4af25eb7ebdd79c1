// A recogniser model the tests write: every section in memory, bound as
// the engine binds the loaded file.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "linerec/chinese/ModelSections.h"
#include "seam/ModelFile.h"

namespace linerectest {

class SyntheticModel {
 public:
  // Zero sections, no words, clusters of 60 prototypes (the last longer).
  SyntheticModel() : file(kFieldModelOffset, 0) {
    for (int i = 0; i < kWordIndexEntries; ++i) {
      SetU16(kSectionWordIndex, i, 0xFFFF);
      SetU16(kSectionWordPartners, i, 0xFFFF);
    }
    for (int c = 0; c < kClusterCount; ++c)
      ends[c] = static_cast<uint16_t>(c == kClusterCount - 1 ? kPrototypeCount : (c + 1) * 60);
    // Far from any feature near the middle of the byte range.
    std::memset(Section(kSectionPrototypes), 0, 64 * kPrototypeCount);
    std::memset(Section(kSectionClusterCentres), 0, 64 * kClusterCount);
    std::memset(Section(kSectionSymbolPrototypes), 0, 64 * kSymbolPrototypeCount);
  }
  ~SyntheticModel() { Card_ClearModelSections(); }

  uint8_t* Section(int s) { return file.data() + kCardSectionOffsets[s]; }
  void SetU16(int s, int i, uint16_t v) {
    Section(s)[2 * i] = static_cast<uint8_t>(v & 0xFF);
    Section(s)[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  uint8_t* Prototype(int p) { return Section(kSectionPrototypes) + 64 * p; }
  uint8_t* Centre(int c) { return Section(kSectionClusterCentres) + 64 * c; }
  uint8_t* Symbol(int k) { return Section(kSectionSymbolPrototypes) + 64 * k; }
  // Checks and binds; false when the sections are refused.
  bool Bind() {
    if (Card_CheckRecogniserSectionsWith(file.data(), file.size(), ends) != 0) return false;
    Card_ClearModelSections();  // a new model, wherever its bytes lie
    for (int i = 0; i < 8; ++i) Card_ModelSections[i] = file.data() + kCardSectionOffsets[i];
    return true;
  }

  std::vector<uint8_t> file;
  uint16_t ends[kClusterCount];
};

}  // namespace linerectest
