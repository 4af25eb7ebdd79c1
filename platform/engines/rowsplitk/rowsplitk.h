// rowsplitk: the Korean line engine. It reads the blocks of a packed 1-bit
// page (a movable global-memory handle) into the _seg_regioninfo and
// _regioninfo lists of records/linerecords.h, its codes always in code page
// 949. The exports keep C++ linkage: the record types are part of their link
// names. There is no initialisation call.
#pragma once

#include "records/linerecords.h"
#include "win/globalmem.h"

// One region per block, in order, each with its line count; null on failure.
VX_EXPORT _seg_regioninfo* TQ_KR40_SegImg(HGLOBAL image, short width, short height,
                                          _recblock* blocks, char* dataFolder);
// The text of the segmented blocks; letter, traditional flag and cancel
// function are not used. Null on failure.
VX_EXPORT _regioninfo* TQ_KR40_Recog(_seg_regioninfo* seg, HGLOBAL image, short width,
                                     short height, char* dataFolder, char letter,
                                     int traditional, int reserved, LineProgressProc progress,
                                     LineCancelProc cancel);
VX_EXPORT void TQ_KR40_FreeSegInfo(_seg_regioninfo* seg);
VX_EXPORT void TQ_KR40_FREERGNINFO(_regioninfo* regions);
