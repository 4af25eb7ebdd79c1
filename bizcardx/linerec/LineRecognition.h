// The line-recognition driver: pieces and reading order, orientation, the
// per-line pass, the card-script judgement and the final character codes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "card/RecognitionSeam.h"
#include "linerec/LinePieces.h"

inline constexpr int kCharRoom = 1024;
inline constexpr int kRegionRoom = 40;
inline constexpr int kSegResultRoom = 512;

// One stretch of a line in its bitmap's coordinates.
struct ScriptRegion {
  int16_t top, left, right, bottom;
  int16_t vertical;
  int16_t firstPiece, lastPiece;  // relative to the line's first piece
  int16_t kind;                   // 0 Chinese, 16 Latin, 5 dense Latin, 255 mark, 3 absorbed
};

// One character of the Chinese recogniser: 42 sixteen-bit words.
struct SegCharResult {
  uint16_t bandTop;     // first row of the character's band in the region
  uint16_t bandHeight;
  uint8_t bandIndex;    // among the bands that gave characters
  uint8_t bandCount;    // characters of that band
  uint8_t indexInBand;
  uint8_t preset;       // 1: candidates filled in before emission
  uint16_t top, left, height, width;  // the ink box
  uint32_t runCount;    // column runs joined into the character
  uint16_t rowLeft;     // 0 from the recogniser
  uint16_t turnedFlag;  // vertical text read without turning the glyph
  uint16_t codes[10];   // best first, 0xFFFF after the last
  uint16_t rawCodes[10];
  uint16_t distances[10];  // scores once the band is rescored
};
static_assert(sizeof(SegCharResult) == 84);
static_assert(offsetof(SegCharResult, bandIndex) == 4 && offsetof(SegCharResult, indexInBand) == 6 &&
              offsetof(SegCharResult, top) == 8 && offsetof(SegCharResult, runCount) == 16 &&
              offsetof(SegCharResult, rowLeft) == 20 && offsetof(SegCharResult, turnedFlag) == 22 &&
              offsetof(SegCharResult, codes) == 24 && offsetof(SegCharResult, rawCodes) == 44 &&
              offsetof(SegCharResult, distances) == 64);

// Counters of the card-script judgement over one card run.
struct ScriptCounters {
  int total;
  int doubleByte;
  int acceptedFirst;  // 'A' double-byte characters of the first judged line
  int acceptedLater;
};

int32_t Card_AllocCharBuffer(CharBuffer* buffer, int capacity);
int32_t Card_RecogniseEachLine(CharBuffer* out, LineImage* lines, int lineCount, int pageWidth,
                               int pageHeight, LinePiece* pieces, const int32_t* order,
                               const LinePieceSpan* spans, uint8_t orientation);
int Card_JudgeCardScript(const uint8_t* codes, const uint8_t* marks, int n,
                         ScriptCounters* counters, int judgedBefore);
void Card_FinishCharCodes(CharBuffer* buffer);

// Stages of the per-line pass that are built elsewhere.
int32_t Card_VoteOrientation(LineImage* lines, const int32_t* order, int lineCount,
                             LinePiece* pieces, const LinePieceSpan* spans, uint8_t* orientation);
// Writes the line's row count; rewrites piece kinds and boxes. The result
// is built in the room's first half, the second is scratch.
int32_t Card_FindScriptRegions(ScriptRegion* regions, int* count, LineImage* line,
                               LinePiece* pieces, const LinePieceSpan* span, int length,
                               int thickness, int vertical);
// Widens the regions in place.
int32_t Card_RecogniseLineRegions(CharBuffer* card, LineImage* line, int length, int thickness,
                                  ScriptRegion* regions, int regionCount, CharBuffer* work,
                                  SegCharResult* candidates);
int32_t Card_ReadRegion(CharBuffer* work, const uint8_t* bitmap, int width, int height, int kind,
                        const ScriptRegion& region, SegCharResult* candidates);
void Card_AppendCandidates(CharBuffer* work, const ScriptRegion& region,
                           const SegCharResult* records, int n);
// Columns left..right of rows top..bottom into a bitmap of
// (right - left + 8) / 8 bytes a row.
void Card_CopyBitmapRect(uint8_t* destination, const uint8_t* source, int sourceWidth, int left,
                         int right, int top, int bottom);
int32_t Card_ClearUnderline(int* cleared, uint8_t* bitmap, int length, int thickness);
int32_t Card_JoinRegionRows(CharBuffer* work, int productiveRegions);
// Reads the line's Latin rows and merges the line into the card buffer.
int32_t Card_RereadLatinWords(CharBuffer* card, LineImage* line, int length, int thickness,
                              CharBuffer* work, SegCharResult* candidates);
void Card_PostCorrectLine(CharBuffer* card, int n, CharBuffer* work);
// Records in line-bitmap coordinates to page coordinates.
void Card_ToPageCoordinates(CharRecord* records, int n, const LineImage& line, int vertical);

// The driver calls these through one table so tests can script them.
struct LineStageTable {
  decltype(&Card_CutLinesIntoPieces) cutLines;
  decltype(&Card_VoteOrientation) voteOrientation;
  decltype(&Card_FindScriptRegions) findScriptRegions;
  decltype(&Card_RecogniseLineRegions) recogniseLineRegions;
  decltype(&Card_PostCorrectLine) postCorrectLine;
  int32_t (*allocLineBuffers)();
  int32_t (*freeLineBuffers)();
};
LineStageTable& Card_LineStages();
LineStageTable Card_DefaultLineStages();
