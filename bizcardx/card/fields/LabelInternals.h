// Line-shortening helpers of label stripping and per-type trimming.
#pragma once

#include "fields/FieldContext.h"

// Drops n leading characters, moving the gap table with them.
void Field_DropLeadingChars(FieldLine& line, int n);
void Field_NumeralsToDigits(FieldContext& ctx, FieldLine& line);
void Field_TrimDepartment(const FieldContext& ctx, FieldLine& line);
void Field_TrimCompany(const FieldContext& ctx, FieldLine& line);
void Field_TrimNumber(const FieldContext& ctx, FieldLine& line);
void Field_TrimToColon(const FieldContext& ctx, FieldLine& line);
void Field_TrimWeb(const FieldContext& ctx, FieldLine& line);
void Field_TrimAddress(const FieldContext& ctx, FieldLine& line);
