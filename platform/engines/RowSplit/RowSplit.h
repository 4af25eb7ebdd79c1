// RowSplit: the Chinese line engine (simplified and traditional). It reads
// the blocks of a packed 1-bit page (a movable global-memory handle) into
// the _seg_regioninfo and _regioninfo lists of records/linerecords.h. The
// exports keep C++ linkage: the record types are part of their link names.
#pragma once

#include "records/linerecords.h"
#include "win/globalmem.h"

// Non-zero when the engine is ready (its data found).
VX_EXPORT int TQ_CHN40_Init(char* dataFolder);
VX_EXPORT void TQ_CHN40_Term();
// One region per block, in order, each with its line count; null on failure.
VX_EXPORT _seg_regioninfo* TQ_CHN40_SegImg(HGLOBAL image, short width, short height,
                                           _recblock* blocks, char* dataFolder);
// The text of the segmented blocks, in the code page of `letter` ('B' 950,
// 'J' 932, 'H' 949, any other 936); `traditional` picks the traditional
// model. Null on failure.
VX_EXPORT _regioninfo* TQ_CHN40_Recog(_seg_regioninfo* seg, HGLOBAL image, short width,
                                      short height, char* dataFolder, char letter,
                                      int traditional, int reserved, LineProgressProc progress,
                                      LineCancelProc cancel);
VX_EXPORT void TQ_CHN40_FreeSegInfo(_seg_regioninfo* seg);
VX_EXPORT void TQ_CHN40_FreeRgnInfo(_regioninfo* regions);

// Ordinal table: ocrcore imports the result free call by ordinal 7; ELF
// binds it by name.
struct RowSplitOrdinal {
  int ordinal;
  const char* name;
};
inline constexpr RowSplitOrdinal kRowSplitOrdinals[] = {{7, "TQ_CHN40_FreeRgnInfo"}};
