// Westrec: the English line engine. It reads the blocks of a packed 1-bit
// page (rows of (width + 7) / 8 bytes, top row first, bit 1 = black) into
// the _regioninfoeng list of records/linerecords.h, in ASCII. The exports
// keep C++ linkage: the record types are part of their link names.
#pragma once

#include "records/linerecords.h"
#include "win/types.h"

// One region per block, in order; null on failure. No callback is used.
VX_EXPORT _regioninfoeng* TQ_WESTREC_RECOGIMG_ENGSTR(unsigned char* bits, short width,
                                                    short height, _recblockeng* blocks,
                                                    LineProgressProc progress,
                                                    LineCancelProc cancel);
VX_EXPORT void TQ_WESTREC_FREERGNINFO_ENGSTR(_regioninfoeng* regions);
