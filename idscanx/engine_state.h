// The engine's process-global state: language table, loaded model, the
// current card call and the recognition mode. One caller at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model_layout.h"

namespace idscanx {

struct LanguageEntry {
  int32_t id = 0;
  std::string folder;  // the model folder exactly as passed
};

struct EngineState {
  std::vector<LanguageEntry> languages;
  int loadedChinese = 0;  // 0 or 1 (id 2 is stored as 1)
  int western = 0;        // 0 or 101..104
  std::vector<uint8_t> modelImage;
  ModelSections model;
  PrototypeLists lists;

  // The card call in progress.
  int side = 0;         // 0 none, 1 front, 2 back
  int orientation = 1;  // 1 upright, 2 turned
  int variant = 0;      // 0 after load, else 1 or 2
  const uint8_t* image = nullptr;
  int imageWidth = 0;
  int imageHeight = 0;
  double scale = 1.0;
  double skewAngle = 0.0;
  int recognitionMode = 0;

  bool ModelLoaded() const { return loadedChinese == 1; }
};

EngineState& Engine();

// The empty list every lookup of a missing list returns.
const int16_t* ListOf(ProtoList which);

}  // namespace idscanx
