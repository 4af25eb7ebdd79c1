// The records of the text-line engine: line results handed to the card
// front, regions, line blocks and strips, character lists and the work
// area one recognition call reuses for every line.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "char_record.h"

namespace idscanx {

struct CharBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
static_assert(sizeof(CharBox) == 16);

// One recognised line: count + 1 codes and distances (0-ended), count boxes.
struct TextLineResult {
  uint16_t* codes;
  int32_t* distances;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  CharBox* boxes;
  int32_t count;
};

struct TextRectResult {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t vertical;
  int32_t one;
  TextLineResult* lines;
  int32_t lineCount;
};

// A region to recognise. As the caller's work record, `lines` receives the
// alternatives: entry 2k the second, 2k + 1 the third candidates of line k.
struct RegionDesc {
  TextLineResult* lines;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t lineCount;
  int32_t one;
  int32_t vertical;
  int32_t singleLine;
};

struct RegionNode {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int16_t vertical;
  int16_t singleLine;
  RegionNode* next;
};

inline constexpr int kMaxStripPieces = 40;

struct LineStrip {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  CharBox pieces[kMaxStripPieces];
  int32_t pieceCount;
  LineStrip* next;
};

struct LineBlock {
  int16_t ordinal;
  int16_t vertical;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  LineStrip* strips;
  LineBlock* next;
};

struct CharNode {
  CharRecord rec;
  CharNode* next;
};

struct RecognizedBlock {
  int16_t ordinal;
  int16_t vertical;
  CharNode* chars;
  RecognizedBlock* next;
};

inline constexpr int kMaxLineRecords = 256;
inline constexpr int kMaxProfileColumns = 4000;
inline constexpr int kMaxRowSums = 512;
inline constexpr int kMaxRuns = 251;
inline constexpr int kRunSentinels = 4;

struct RunEntry {
  int16_t start;
  int16_t end;
  int16_t gap;     // blank columns since the previous kept run
  int16_t width;   // ink columns since the previous kept run
  int16_t height;
  int16_t letter;  // narrow-class letter, 0 none
  int16_t top;
  int16_t bottom;
};

// The 32 x 32 sample of a run and its contour and stroke features.
struct NarrowFeatures {
  uint8_t image[32 * 32];
  int16_t leftDepth[32], rightDepth[32], topDepth[32], bottomDepth[32];
  int16_t leftHist[33], rightHist[33], topHist[33], bottomHist[33];
  int16_t maxLeftCount;
  int16_t topCumulative[33], bottomCumulative[33];
  int16_t rowStrokes[32], colStrokes[32];
  int16_t rowStrokeHist[17], colStrokeHist[17];
};

// Character size estimates of the current line and their derived thresholds.
struct LineEstimates {
  int H = 0, W = 0, Wm = 0, Hmax = 0, N = 2, G = 0;
  bool tight = false;
  int lineHeightL = 0;  // the height the narrow-character checks compare with
  int Hhalf = 0, H2of3 = 0, H1of3 = 0, H1of4 = 0, H3of4 = 0;
  int Whalf = 0, W1of3 = 0, W2of3 = 0, W1of4 = 0;
};

// Replaces the classification of a trial piece: fills the 30-value
// candidate buffer and returns the classifier's count.
using PieceClassifier = std::function<int(int x0, int x1, int y0, int y1, uint16_t* candidates)>;

struct SegmentWorkspace {
  CharRecord records[kMaxLineRecords];
  int recordCount = 0;

  std::vector<uint8_t> image;  // 1 ink, 0 paper
  int stride = 0;
  int imageHeight = 0;
  int lineWidth = 0;

  int textTop = 0, textBottom = 0, textHeight = 0;
  int bandTop = 0, bandBottom = 0;

  int16_t inkCount[kMaxProfileColumns];
  int16_t extent[kMaxProfileColumns];
  int16_t topInk[kMaxProfileColumns];
  int16_t bottomInk[kMaxProfileColumns];
  uint8_t erased[kMaxProfileColumns];
  int32_t rowSums[kMaxRowSums];

  RunEntry runs[kMaxRuns + kRunSentinels];
  int runCount = 0;

  int slantClass = 0;
  LineEstimates est;
  uint16_t candidates[30];
  NarrowFeatures narrow;

  int linesDone = 0;
  int linesTotal = 0;

  PieceClassifier scoreHook;  // tests only
};

}  // namespace idscanx
