// From the grey card to the line images handed to line recognition.
#pragma once

#include <cstdint>

#include "Bilevel.h"
#include "LayoutRecords.h"
#include "RecognitionSeam.h"
#include "RunContext.h"

// The line images and their count are written on every return (the caller
// frees them); box starts as the whole image.
int32_t Card_PrepareCard(CardRunScope& run, const uint8_t* grey, int16_t width, int16_t height, LineImage** lines,
                         uint16_t* lineCount, int32_t* angle, uint16_t* recWidth,
                         uint16_t* recHeight, float* scale, CardBox* box);
// The same in a run of its own, for a single call.
int32_t Card_PrepareCard(const uint8_t* grey, int16_t width, int16_t height, LineImage** lines,
                         uint16_t* lineCount, int32_t* angle, uint16_t* recWidth,
                         uint16_t* recHeight, float* scale, CardBox* box);
// One line image of the rectangle; the region belongs to the caller
// (Layout_FreeRegionList).
int32_t Card_PrepareBlock(CardRunScope& run, const uint8_t* grey, int16_t width, int16_t height, CardBox rect,
                          LineImage** lines, LayoutRegion** region);
// blockFlag 0 for a card (at least two lines), 1 for a block.
int32_t Card_CutLineImages(const LayoutRegion* list, int count, const uint8_t* rec, int width,
                           int height, int blockFlag, LineImage** out, int* outCount);
int32_t Card_FreeLineImages(LineImage** lines, int count);
