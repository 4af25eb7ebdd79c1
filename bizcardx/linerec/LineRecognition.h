// The line-recognition driver: pieces and reading order, orientation, the
// per-line pass, the card-script judgement and the final character codes.
#pragma once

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
  int16_t kind;                   // 0 Chinese, 16 Latin, 5 dense Latin, 255 mark
};

// One character of the Chinese recogniser: 42 words, laid out by the region
// recogniser.
struct SegCharResult {
  uint16_t words[42];
};
static_assert(sizeof(SegCharResult) == 84);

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
int32_t Card_FindScriptRegions(ScriptRegion* regions, int* count, const LineImage* line,
                               const LinePiece* pieces, const LinePieceSpan* span, int length,
                               int thickness, int vertical);
int32_t Card_RecogniseLineRegions(CharBuffer* card, LineImage* line, int length, int thickness,
                                  const ScriptRegion* regions, int regionCount, CharBuffer* work,
                                  SegCharResult* candidates);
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
