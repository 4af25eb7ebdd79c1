// The Latin recogniser's character-model file, as the builder writes it:
// name, prototypes with codes and info records, cluster centres with their
// end indexes, shortlist (little-endian 32-bit counts).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using LatinVector = std::array<uint8_t, 64>;

struct LatinModelData {
  std::string name;  // the file's own name, e.g. "tqwestrec.db"
  std::vector<LatinVector> prototypes;  // grouped by cluster
  std::vector<uint8_t> codes;
  std::vector<std::array<uint8_t, 4>> info;  // byte 2: attribute (bit 0 italic)
  std::vector<LatinVector> centres;
  std::vector<int32_t> clusterEnds;
  std::vector<uint16_t> shortlist;
};

std::vector<uint8_t> SerialiseLatinModel(const LatinModelData& model);

// A small model for tests and starter folders: one prototype per code (byte
// values spread apart), all in one cluster and on the shortlist.
LatinModelData StarterLatinModel(const std::string& name, const std::string& codes);
