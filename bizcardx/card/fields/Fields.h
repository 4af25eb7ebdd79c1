// The steps of the field stage, in the order the classification entry runs
// them. Each returns 0 or a negative engine code.
#pragma once

#include <cstdint>

#include "fields/FieldContext.h"

// Graphic marks read in front of lines are dropped from the result.
void Card_DropLeadingMarks(CharBuffer* result);
// Line splitting on the recognition result (line bookkeeping only).
int32_t Card_SplitRecognisedLines(CharBuffer* result);

// Context building; language 1 writes the traditional forms.
int32_t Card_BuildFieldContext(CharBuffer* result, FieldContext* ctx, const CardBox* rect,
                               int16_t width, int16_t height, int32_t language);

// Line typing.
int32_t Field_ScoreLines(FieldContext* ctx);

// Label stripping and per-type trimming.
int32_t Field_StripLabels(FieldContext* ctx);
int32_t Field_CleanByType(FieldContext* ctx);

// The CardField records in type order, at most 36.
int32_t Card_WriteCardFields(CardField* fields, uint16_t* count, FieldContext* ctx);
