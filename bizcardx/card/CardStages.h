// The stages of the card front that the pipeline runs through its stage
// table: text blocks, text lines and the typed field records.
#pragma once

#include <cstdint>

#include "LayoutRecords.h"
#include "RecognitionSeam.h"
#include "bizcardx/Card50.h"

// Text blocks of the (deskewed) working-scale edge map inside box.
int32_t Layout_FindTextBlocks(const uint8_t* map, int width, int height, int scale, int hint,
                              CardBox box, LayoutRegion** blocks, int16_t* count);
// Turns the block list into the list of text lines of the recognition image.
int32_t Layout_BuildTextLines(const uint8_t* rec, int width, int height, int hint,
                              LayoutRegion** list, int16_t* count);
// Typed field records from the recognised characters (at most 36), in the
// forms of the recognition language (1: traditional).
int32_t Card_ClassifyFields(CharBuffer* result, CardField* fields, uint16_t* count,
                            const CardBox* rect, int16_t width, int16_t height, int32_t language);
