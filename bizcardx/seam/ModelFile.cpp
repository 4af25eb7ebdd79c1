/*
 * Splits the loaded model block into section pointers, counts each change to them, and maps
 * language words to dictionary codes and names. ModelBlock must be loaded before the sections are
 * bound.
 */
#include "ModelFile.h"

#include <atomic>
#include <cstring>

#include "EngineState.h"

const uint8_t* Card_ModelSections[8] = {};

namespace {
std::atomic<uint32_t> modelGeneration{0};
}

int Card_BindModelSections() {
  for (int i = 0; i < 8; ++i) Card_ModelSections[i] = ModelBlock + kCardSectionOffsets[i];
  // Incremented after the pointers are written, so a thread that reads the new generation also
  // sees the new pointers.
  modelGeneration.fetch_add(1, std::memory_order_release);
  return static_cast<int>(kFieldModelOffset);
}

void Card_ClearModelSections() {
  for (auto& p : Card_ModelSections) p = nullptr;
  modelGeneration.fetch_add(1, std::memory_order_release);
}

uint32_t Card_ModelGeneration() { return modelGeneration.load(std::memory_order_acquire); }

const char kDictionaryNames[15][64] = {
    "tqmp40.db",   "tqmp40.db",   "tqwestrec.db", "tqfinn.db",   "tqfrn20.db",
    "tqgrn20.db",  "tqesp20.db",  "tqita20.db",   "tqswe20.db",  "tqdan20.db",
    "tqnor20.db",  "tqdut20.db",  "tqpor20.db",   "tqPinyin.db", "ENWList.db"};

const char* Card_DictionaryName(int code) {
  if (code < kFirstDictionaryCode || code > kFirstDictionaryCode + 14) return nullptr;
  return kDictionaryNames[code - kFirstDictionaryCode];
}

bool Card_BuildLatinLangDesc(int32_t language, const char* directory, LatinLangDesc* out) {
  std::memset(out, 0, sizeof *out);
  if (directory == nullptr) return false;
  const size_t n = std::strlen(directory);
  // The copy takes n + 1 bytes with the terminator, so 255 characters is the longest directory
  // that fits.
  if (n >= sizeof out->folders[0]) return false;
  // Language 17 gives code 102, "tqfinn.db"; 26 gives 111, "tqpor20.db". Other languages succeed
  // with count 0.
  if (language >= 17 && language <= 26) {
    out->count = 1;
    out->codes[0] = language + 85;
    std::memcpy(out->folders[0], directory, n + 1);
  }
  return true;
}
