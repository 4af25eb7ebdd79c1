// Starting and finishing the output records of the field stage.
#pragma once

#include <cstdint>

#include "fields/RecordText.h"

// Copies the line into the record as the given type, with separators at
// its word gaps.
void Field_CopyLineToRecord(FieldRecord* record, const FieldContext& ctx, const FieldLine& line,
                            int type);
// Recomputes the word gaps of a horizontal number line from its boxes.
void Field_SpacePhoneGaps(const FieldContext& ctx, FieldLine& line);
// The phone line, then 'p' and its extension line when both fit.
void Field_AppendExtension(FieldRecord* record, const FieldContext& ctx, const FieldLine& phone);
// Gathers the address block of the line into the record.
int32_t Field_BuildAddress(FieldRecord* record, FieldContext& ctx, FieldLine& line);
// The per-type handler on run[0]: sets run->count to the records it yields
// (0 drops the record) and compacts their texts.
int32_t Field_FinishRecord(RecordRun* run);
