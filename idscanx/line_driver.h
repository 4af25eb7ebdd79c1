// The text-line engine's entries: a rectangle of a 1-bit image (rows of
// (width + 7) / 8 bytes, most significant bit first, 1 = ink) cut out,
// split into lines, recognised line by line and handed back as UTF-16 with
// distances, boxes and two alternative readings. Results are heap blocks
// freed with the Free functions here.
#pragma once

#include <cstdint>

#include "idscanx/idscanx.h"
#include "line_engine.h"

namespace idscanx {

// An image side that is not positive (the card exports' empty crop code).
inline constexpr int kErrBadSize = kErrEmptyCrop;

// Sets the recognition mode for the call (0 again on every return).
int RecognizeFieldText(RegionDesc* work, TextRectResult** out, int imageHeight, const uint8_t* bits,
                       int imageWidth, int left, int top, int right, int bottom, int vertical,
                       int singleLine, int reserved, int mode);
int RecognizeTextRect(const uint8_t* bits, int imageWidth, int imageHeight, int left, int top,
                      int right, int bottom, int vertical, int singleLine, int reserved,
                      TextRectResult** out, RegionDesc* work);
// Recognises a cropped region into desc's lines and work's alternatives.
int RecognizeChineseRegion(const uint8_t* bits, int width, int height, RegionDesc* desc,
                           RegionDesc* work);
// Null on failure or when nothing was found. Width at most 3992.
RecognizedBlock* RecognizeRegions(const uint8_t* bits, int width, int height,
                                  const RegionNode* regions);
// The same with the cause of a null list: 0, or kErrNoMemory.
int RecognizeRegionsInto(const uint8_t* bits, int width, int height, const RegionNode* regions,
                         RecognizedBlock** out);
// The characters of one block's strips in image coordinates (0 or
// kErrNoMemory; *out the node list).
int RecognizeBlockLines(SegmentWorkspace& ws, const LineBlock& block, const uint8_t* bits, int width,
                        int height, CharNode** out);
// Characters left in the workspace records for a 1-bit line image.
int RecognizeLineImage(int height, SegmentWorkspace* ws, const uint8_t* bits, int width);
// The same up to the segmentation (records unclassified): their count.
int SegmentLineImage(SegmentWorkspace* ws, const uint8_t* bits, int width, int height, int mode);

int FindFieldLines(const uint8_t* bits, int width, int height, CharBox* boxes, int capacity,
                   int* count);
int DropShortChars(TextRectResult* result);

void FreeTextRectResult(TextRectResult* result);
void FreeRegionLines(RegionDesc* desc);
void FreeRecognizedBlocks(RecognizedBlock* blocks);
void FreeRegionNodes(RegionNode* regions);
void FreeCharNodes(CharNode* nodes);

}  // namespace idscanx
