// Result nodes of a recognition call (_regioninfo, ResultLine, ResultChar):
// each comes from the process heap cleared whole, and TQ_SYLLA32_FreeInfo
// frees a chain of them.
#pragma once

#include "records/linerecords.h"

namespace sylla32 {

// A new cleared node, or null when there is no memory.
_regioninfo* InitResultRegion();
ResultLine* InitResultLine();
ResultChar* InitResultChar();

// Free a chain by its next pointers (null accepted); regions free their
// lines, lines their characters.
void FreeResultRegions(_regioninfo* region);
void FreeResultLines(ResultLine* line);
void FreeResultChars(ResultChar* ch);

// Tests: after `allowed` more node allocations every further one fails;
// a negative value lifts the limit.
void SetResultNodeAllocationLimit(long allowed);

}  // namespace sylla32
