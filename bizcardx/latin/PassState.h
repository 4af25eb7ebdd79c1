// The Latin recogniser's state of one run: pass state, line metrics, the
// block's classifier cache, the page-adaptive prototypes, the shape families,
// the word image pool and the classifier's scratch, reset per run, per line
// and per word block by the line recogniser. The caller makes one context a
// run and hands it down; runs on different contexts share nothing but the
// loaded models.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CandidateTable.h"
#include "ClassifyCacheSlot.h"
#include "Containers.h"
#include "GlyphFeatures.h"

struct LatinWordSlot;

// Upper, mean (x-height), base and descender line; -2 = not set. seen: 1
// tall letters, 2 x-height letters, 4 descending letters, 8 full-height
// letters, 0x10 an initial capital alone.
struct LatinZoneGuess {
  int32_t upperLine;
  int32_t meanLine;
  int32_t baseLine;
  int32_t descLine;
  uint8_t seen;
};

void Latin_ResetLineMetrics(LatinZoneGuess* guess);

struct LatinPassState {
  // per run
  const uint8_t* currentImage;
  int16_t currentWidth;
  int16_t currentHeight;
  int32_t leftoverComponents;
  // per line and word post-pass
  LatinWordSlot* currentLine;
  uint8_t wordCaseStyle;  // read through Latin_WordCaseStyle
  int32_t numericWord;    // 1: the word in hand is a number in old-style figures
  uint8_t splitterOnce;
  uint8_t slant;
  // per block
  LatinBox blockBox;
  int16_t blockInkTop;
  int16_t blockInkBottom;
  int32_t componentBox[4];
  const LatinComponentList* asides;
  uint8_t* blockImage;
  LatinBox blockImageBox;
  int32_t runningCutCount;
  uint8_t* packedScratch;
  int32_t resegmenting;
  int32_t textBlockMark;
  // the word in hand
  uint8_t* wordImage;
  int32_t wordImageWidth;
  const LatinComponentList* wordComponents;
  int16_t wordTopRow;
  int16_t wordBottomRow;
  int16_t wordXLine;
  int16_t wordBaseLine;
  int16_t cellRowOffset;
  int16_t cellColumnOffset;
  uint8_t* packingBuffer;
  // line metrics flag byte: 1 and 2 from the block's estimate, 3 corrected
  uint8_t metricsFlag;
};

// The packed images of a block's unresolved glyphs, in the order kept
// (WordImagePool.h).
using LatinWordImagePool = std::vector<std::vector<uint8_t>>;

// Page-adaptive prototypes, one slot per printable ASCII class '!'..'~'.
inline constexpr int kAdaptiveClasses = 94;

struct LatinRunContext {
  LatinRunContext();
  LatinRunContext(const LatinRunContext&) = delete;
  LatinRunContext& operator=(const LatinRunContext&) = delete;
  ~LatinRunContext();
  // The shape families as loaded (LetterClasses.h), the passes' changes gone.
  void ResetShapeFamilies();

  LatinPassState pass{};
  LatinZoneGuess lineMetrics{-2, -2, -2, -2, 0};
  ClassifyCacheSlot classifyCache[kClassifyCacheSlots]{};
  // Learned during a run: the samples taken of each class and their means.
  uint8_t adaptiveCounts[kAdaptiveClasses]{};
  uint8_t adaptivePrototypes[kAdaptiveClasses][64]{};
  // The shape families, copied from the loaded ones and repointed by the
  // passes (LetterClasses.h).
  uint8_t shapeFamily[256];
  // The packed images of the block's unresolved glyphs (WordImagePool.h).
  std::unique_ptr<LatinWordImagePool> wordImagePool;
  // The classifier's scratch: the feature grids and the candidate tables,
  // sized from the loaded models and kept between glyphs.
  LatinFeatureGrids grids{};
  std::vector<LatinTriple> candidates;
  std::vector<LatinTriple> clusters;
  LatinTriple adaptive[kAdaptiveClasses]{};
};
