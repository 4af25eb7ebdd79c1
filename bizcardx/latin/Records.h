// The Latin recogniser's records: the character cell, cut paths, the result
// chain (line > text line > word > character), each record owning what it
// links, and text blocks; the cell's initialisers and releases (releases
// accept null).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Containers.h"

struct LatinPoint {
  int16_t x;
  int16_t y;
};

// A point of a cell's contour lists (8 bytes).
// Direction of arrival: 0 W, 1 NW, 2 N, 3 NE, 4 E, 5 SE, 6 S, 7 SW.
// flags: 1 on a locally highest run, 2 locally lowest, 4 / 8 the middle
// point of such a run, 0x10 a corner step of the cut search. mark: 1 on a
// flat run, 2 on a horizontal bar.
struct LatinContourPoint {
  int16_t x;
  int16_t y;
  uint8_t direction;
  uint8_t flags;
  uint8_t mark;
  uint8_t spare;
};
static_assert(sizeof(LatinContourPoint) == 8);

// One contour list: room for points.size() points, the first count in use.
struct LatinContourList {
  std::vector<LatinContourPoint> points;
  int32_t count = 0;
};

// A separating path through a cell, one position pair per cell row.
struct LatinCutPath {
  int16_t lowerIndex = 0;
  int16_t upperIndex = 0;
  std::vector<int16_t> leftEnd;     // per row: last column left of the cut, -1 none
  std::vector<int16_t> rightStart;  // per row: first column right of the cut
  int16_t minRightStart = 0;
  int16_t maxLeftEnd = 0;
  int16_t upperRow = 0;
  int16_t lowerRow = 0;
  uint32_t flags = 0;
  int16_t inkCounters[3]{};
  int32_t rowCount = 0;  // rows of the cut; leftEnd and rightStart hold at least one entry
};

// Zeroed rows (at least one entry each); 0 when rows is negative.
int Latin_InitCutPath(LatinCutPath* path, int32_t rows);

// The cut paths of a cell, left to right.
using LatinCutPathList = std::vector<std::unique_ptr<LatinCutPath>>;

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
  std::vector<int16_t> membership;  // the word's components in the cell, -1 unused; grows with the word's list
  LatinBox box;
  uint8_t* bitmap;  // one byte a pixel, rows of rowWidth bytes: ownedBitmap's or a borrowed buffer
  std::vector<uint8_t> ownedBitmap;  // the pixels when the cell owns them
  int16_t rowWidth;
  int16_t depth;  // bits per pixel, 8
  int16_t depthValue;
  uint32_t flags;
  LatinPoint piecePoints[4][2];
  int32_t pieceCount;
  LatinContourList contourLists[4];  // only while a cut search runs
  std::unique_ptr<LatinCutPathList> cutPaths;  // null until a cut search made the list
  std::vector<int16_t> sideProfiles[2];  // per row: first and last ink column; empty until built
};

// A new initialised cell; LatinCell_Free releases and deletes it.
LatinCell* LatinCell_New();
void LatinCell_Init(LatinCell* cell);
void LatinCell_Release(LatinCell* cell);
void LatinCell_Free(LatinCell* cell);
inline bool LatinCell_OwnsBitmap(const LatinCell* cell) {
  return cell->bitmap != nullptr && cell->bitmap == cell->ownedBitmap.data();
}
// Gives the cell bytes pixels of its own (zeroed) and returns them.
uint8_t* LatinCell_OwnBitmap(LatinCell* cell, size_t bytes);

// One recognised character's reading; codes below 32 are the classifier's
// own classes.
struct LatinCharReading {
  int16_t count;  // alternatives, 1..10
  uint16_t codes[10];
  uint16_t scores[10];
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  uint32_t flags;  // 0x10 joined to the one before, 0x20 to the one after
};

// One character of a word, owning the characters after it, or one record of
// a record buffer (a word's records side by side, next unused). A copy stands
// alone; a character takes another's reading through SetReading and keeps
// its place.
struct LatinChar : LatinCharReading {
  LatinChar() = default;
  LatinChar(const LatinChar& other) : LatinCharReading(other) {}
  LatinChar& operator=(const LatinChar&) = delete;
  LatinChar(LatinChar&&) noexcept = default;
  LatinChar& operator=(LatinChar&&) noexcept = default;
  ~LatinChar() = default;
  void SetReading(const LatinCharReading& reading) { static_cast<LatinCharReading&>(*this) = reading; }

  std::unique_ptr<LatinChar> next;
  bool sameWordNext = false;  // in a record buffer: the record after it belongs to the same word
};

struct LatinWordCand {
  int16_t charCount;
  std::unique_ptr<LatinChar> chars;
  int16_t attrMajority;  // starts 0
  int16_t spacesBefore;  // starts 1
  uint32_t flags;        // 0x1000 accepted by the word list
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  std::unique_ptr<LatinWordCand> next;
};

inline constexpr uint32_t kWordInWordList = 0x1000;

// A word record with the word's own fields, without its characters and the
// words after it.
LatinWordCand Latin_WordFields(const LatinWordCand& word);

struct LatinWordSlot {
  int16_t wordCount;
  std::unique_ptr<LatinWordCand> words;
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  std::unique_ptr<LatinWordSlot> next;
};

struct LatinLineResult {
  int16_t lineCount;
  std::unique_ptr<LatinWordSlot> lines;
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  std::unique_ptr<LatinLineResult> next;
};

// A region chain; each record owns what it links: a region its lines and the
// regions after it, a line its words, a word its characters.
using LatinLineResults = std::unique_ptr<LatinLineResult>;

// Per-region statistics of the word post-processing, counted by first code.
struct LatinTextBlock {
  uint32_t flags;              // 0x4: more than a quarter of the words are attribute words
  int16_t markCount[256];      // characters with flag 0x40
  int16_t joinedCount[256];    // characters joined to a neighbour (0x10, 0x20)
  int16_t codeCount[256];      // all characters
  int16_t weakTallCount[256];  // tall characters with a poor first score
};

// One text block a region, in the regions' order.
using LatinTextBlocks = std::vector<LatinTextBlock>;

inline constexpr uint32_t kTextBlockAttrWords = 0x4;

