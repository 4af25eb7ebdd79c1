// The Latin recogniser's process-global state, reset per run, per line and
// per word block by the line recogniser. One recogniser per process.
#pragma once

#include <cstdint>

#include "Containers.h"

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

extern LatinZoneGuess Latin_CurrentLineMetrics;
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
  PtrArray* asides;
  uint8_t* blockImage;
  LatinBox blockImageBox;
  int32_t runningCutCount;
  uint8_t* packedScratch;
  int32_t resegmenting;
  int32_t textBlockMark;
  // the word in hand
  uint8_t* wordImage;
  int32_t wordImageWidth;
  PtrArray* wordComponents;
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

extern LatinPassState Latin_PassState;

// Case style of the word in hand: 16, 32 or 64 (latin/post/WordFlags.h).
extern uint8_t& Latin_WordCaseStyle;
