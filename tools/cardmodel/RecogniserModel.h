// Trains the Chinese recogniser's sections of the main model file from
// rendered fonts: projection, prototypes by cluster, cluster centres, symbol
// prototypes and the two-character word sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GlyphRender.h"

// The recogniser sections (everything before the field model) and the
// cluster table the engine loads beside them.
struct RecogniserModel {
  std::vector<uint8_t> sections;
  uint16_t clusterEnds[320] = {};
};

struct TrainingOptions {
  std::vector<int> sizes{24, 40};
  std::vector<int> thresholds{90, 170};
  bool verbose = true;
  int threads = 1;  // rendering workers; the model does not depend on them
};

bool TrainRecogniser(const std::vector<FontSpec>& fonts, const std::vector<std::string>& words,
                     const TrainingOptions& options, RecogniserModel* out, std::string& error);

// The word sections from UTF-8 two-character words: WordIndex and
// WordPartners (32,256 entries each). Words with a character outside GBK
// are skipped; lists stop where the partner section is full.
void BuildWordSections(const std::vector<std::string>& words, std::vector<uint16_t>& index,
                       std::vector<uint16_t>& partners);

// The intermediate file: the sections, then the cluster table (both
// little-endian).
std::vector<uint8_t> SerialiseRecogniser(const RecogniserModel& model);
bool ParseRecogniser(const std::vector<uint8_t>& bytes, RecogniserModel* out);
