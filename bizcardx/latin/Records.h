// The Latin recogniser's records: the character cell, cut paths, the result
// chain (line > text line > word > character) and text blocks, with their
// initialisers and releases. Releases accept null.
#pragma once

#include <cstdint>

#include "Containers.h"

struct LatinPoint {
  int16_t x;
  int16_t y;
};

// One glyph hypothesis: a piece of a word image that may be one character.
struct LatinCell {
  uint16_t codes[10];
  uint16_t distances[10];
  uint16_t attributes[10];  // [0] also carries the cell flags 0x10, 0x20, 0x4000
  int16_t score;            // 10000: not scored
  uint8_t zoneBlock[64];    // the feature vector
  int16_t candidateCount;
  int16_t firstInkRow;  // relative to the box top; -1 not yet found
  int16_t lastInkRow;
  uint8_t hasMarks;
  int16_t bodyTop;
  int16_t* membership;  // owned, one entry per component of the word
  int32_t membershipSize;  // entries of membership; grows with the word's list
  LatinBox box;
  uint8_t* bitmap;  // one byte a pixel, rows of rowWidth bytes
  int16_t rowWidth;
  int16_t depth;  // bits per pixel, 8
  int16_t depthValue;
  int32_t ownsBitmap;
  uint32_t flags;
  LatinPoint piecePoints[4][2];
  int32_t pieceCount;
  LatinPairArray* contourLists[4];
  PtrArray* cutPaths;  // of LatinCutPath, owned
  int16_t* sideProfiles[2];
};

void LatinCell_Init(LatinCell* cell);
void LatinCell_Release(LatinCell* cell);
void LatinCell_Free(LatinCell* cell);

// A separating path through a cell, one position pair per cell row.
struct LatinCutPath {
  int16_t lowerIndex;
  int16_t upperIndex;
  int16_t* leftEnd;     // per row: last column left of the cut, -1 none
  int16_t* rightStart;  // per row: first column right of the cut
  int16_t minRightStart;
  int16_t maxLeftEnd;
  int16_t upperRow;
  int16_t lowerRow;
  uint32_t flags;
  int16_t inkCounters[3];
  int32_t rowCount;  // entries of leftEnd and rightStart
};

int Latin_InitCutPath(LatinCutPath* path, int32_t rows);
void Latin_FreeCutPath(LatinCutPath* path);
void Latin_ClearCutPathList(PtrArray* list);
void Latin_FreeCutPathList(PtrArray* list);

// One recognised character; codes below 32 are the classifier's own classes.
struct LatinChar {
  int16_t count;  // alternatives, 1..10
  uint16_t codes[10];
  uint16_t scores[10];
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  uint32_t flags;  // 0x10 joined to the one before, 0x20 to the one after
  LatinChar* next;
};
static_assert(sizeof(LatinChar) == 64);

struct LatinWordCand {
  int16_t charCount;
  LatinChar* chars;
  int16_t attrMajority;  // starts 0
  int16_t spacesBefore;  // starts 1
  uint32_t flags;        // 0x1000 accepted by the word list
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  LatinWordCand* next;
};

inline constexpr uint32_t kWordInWordList = 0x1000;

struct LatinWordSlot {
  int16_t wordCount;
  LatinWordCand* words;
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  LatinWordSlot* next;
};

struct LatinLineResult {
  int16_t lineCount;
  LatinWordSlot* lines;
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  LatinLineResult* next;
};

// Per-region statistics of the word post-processing, counted by first code;
// the link is the last field.
struct LatinTextBlock {
  uint32_t flags;              // 0x4: more than a quarter of the words are attribute words
  int16_t markCount[256];      // characters with flag 0x40
  int16_t joinedCount[256];    // characters joined to a neighbour (0x10, 0x20)
  int16_t codeCount[256];      // all characters
  int16_t weakTallCount[256];  // tall characters with a poor first score
  LatinTextBlock* next;
};

inline constexpr uint32_t kTextBlockAttrWords = 0x4;

void Latin_FreeCandidateList(LatinLineResult* list);
void Latin_FreeWordSlots(LatinWordSlot* list);
void Latin_FreeWordCands(LatinWordCand* list);
void Latin_TruncateAlternatives(LatinChar* ch);
void Latin_FreeTextBlocks(LatinTextBlock* block);
