// The Latin character models ("tqwestrec.db" always, at most one language
// pack) and the English word list, loaded at engine start and freed at its
// end; the page-adaptive prototype store reset at every load.
//
// Model file (little-endian 32-bit integers, used in place):
//   nameLength L > 0, the file's own name padded to a multiple of 4,
//   N, N x 64 prototype bytes, N codes padded to a multiple of 4, N x 4 info,
//   M, M x 64 cluster centres, M x 4 cluster ends, K, K x 2 shortlist indexes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "PassState.h"
#include "RecognitionSeam.h"

struct WordTrie;

struct LatinModel {
  std::vector<uint8_t> buffer;  // the whole file; the fields below point into it
  int32_t protoCount;
  const uint8_t* prototypes;
  const uint8_t* protoCodes;
  const uint8_t* protoInfo;  // 4 bytes a prototype; byte 2 the attribute
  int32_t clusterCount;
  const uint8_t* clusterCentres;
  const uint8_t* clusterEnds;  // M little-endian int32
  int32_t shortlistCount;
  const uint8_t* shortlist;  // K little-endian uint16
};

inline constexpr int kLatinModelSlots = 3;
inline constexpr int kLatinEnglishCode = 101;
inline constexpr int kLatinWordListCode = 113;

extern LatinModel latinModels[kLatinModelSlots];
extern int32_t latinModelCount;
extern uint8_t latinLangLoaded[256];
extern int32_t latinDictLoaded;
extern std::unique_ptr<WordTrie> latinWordTrie;

// The adaptive classes' codes and info, fixed at every load; the samples
// learned are the run's (PassState.h).
extern uint8_t adaptiveCodes[kAdaptiveClasses];
extern uint8_t adaptiveInfo[kAdaptiveClasses][4];
extern int32_t adaptiveTarget;
void Latin_ResetAdaptiveStore();

inline constexpr int32_t kLatinBadRequest = -1005;
inline constexpr int32_t kLatinBadModel = -1100;
inline constexpr int32_t kLatinNoMemory = -1004;
inline constexpr int32_t kLatinBadNameLength = -1007;
inline constexpr int32_t kLatinBadWordList = -1;

// Reads an open model file whole into a slot and binds its sections.
int32_t Latin_ReadModelFile(std::FILE* file, int32_t code, int32_t slot);
// Checks a model image (size bytes of buffer) against the name of its code
// and binds it into slot, which then holds the buffer; the buffer is
// dropped when the image is refused.
int32_t Latin_BindModel(std::vector<uint8_t> buffer, size_t size, int32_t code, LatinModel* slot);

// The little-endian fields of a bound model.
int32_t Latin_ClusterEnd(const LatinModel& model, int32_t c);
uint16_t Latin_ShortlistEntry(const LatinModel& model, int32_t i);
