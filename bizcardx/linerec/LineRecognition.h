// The line-recognition driver: pieces and reading order, orientation, the
// per-line pass, the card-script judgement and the final character codes.
#pragma once

#include <cstdint>

#include "LinePieces.h"
#include "LineRecords.h"
#include "EngineState.h"
#include "RecognitionSeam.h"
#include "chinese/BandState.h"

int32_t Card_AllocCharBuffer(CharBuffer* buffer, int capacity);
int32_t Card_RecogniseEachLine(CardRun& run, ChineseBandState* band, CharBuffer* out, LineImage* lines, int lineCount, int pageWidth,
                               int pageHeight, LinePiece* pieces, const int32_t* order, const LinePieceSpan* spans,
                               uint8_t orientation);
int Card_JudgeCardScript(const uint8_t* codes, const uint8_t* marks, int n,
                         ScriptCounters* counters, int judgedBefore);
void Card_FinishCharCodes(CharBuffer* buffer);

// Stages of the per-line pass that are built elsewhere.
int32_t Card_VoteOrientation(CardRun& run, LineImage* lines, const int32_t* order, int lineCount,
                             LinePiece* pieces, const LinePieceSpan* spans, uint8_t* orientation);
// Writes the line's row count; rewrites piece kinds and boxes. The result
// is built in the room's first half, the second is scratch.
int32_t Card_FindScriptRegions(const CardRun& run, ScriptRegion* regions, int* count, LineImage* line,
                               LinePiece* pieces, const LinePieceSpan* span, int length,
                               int thickness, int vertical);
// Widens the regions in place. Band: the run's Chinese band state, null in
// the Latin-script modes (no Chinese region is read then).
int32_t Card_RecogniseLineRegions(CardRun& run, ChineseBandState* band, CharBuffer* card, LineImage* line, int length, int thickness,
                                  ScriptRegion* regions, int regionCount, CharBuffer* work, SegCharResult* candidates);
int32_t Card_ReadRegion(ChineseBandState* band, CharBuffer* work, const uint8_t* bitmap, int width, int height, int kind,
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
int32_t Card_RereadLatinWords(CardRun& run, ChineseBandState* band, CharBuffer* card, LineImage* line, int length, int thickness,
                              CharBuffer* work, SegCharResult* candidates);
void Card_PostCorrectLine(CharBuffer* card, int n, CharBuffer* work);
// The ';' among a horizontal line's characters from first on (line-bitmap
// coordinates; `bits` packed rows of `length` pixels) whose ink is two
// parts of about one height become ':'.
void Card_MendColons(CharBuffer* card, int first, const uint8_t* bits, int length, int thickness);
// Records in line-bitmap coordinates to page coordinates.
void Card_ToPageCoordinates(CharRecord* records, int n, const LineImage& line, int vertical);

// The driver calls these through one table so tests can script them.
struct LineStageTable {
  decltype(&Card_CutLinesIntoPieces) cutLines;
  decltype(&Card_VoteOrientation) voteOrientation;
  decltype(&Card_FindScriptRegions) findScriptRegions;
  decltype(&Card_RecogniseLineRegions) recogniseLineRegions;
  decltype(&Card_PostCorrectLine) postCorrectLine;
  decltype(&Card_MakeBand) makeBand;
};
LineStageTable& Card_LineStages();
LineStageTable Card_DefaultLineStages();
