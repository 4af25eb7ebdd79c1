// blockcut: page block segmentation and skew measurement on a packed 1-bit
// page (rows top-down, (width + 7) / 8 bytes each, most significant bit
// leftmost, bit 1 = black). ocrcore loads it at run time and looks its entries
// up by name.
#pragma once

#include <cstdint>

#include "win/globalmem.h"

extern "C" {

// Block types of segPath.
enum BlockcutType : int32_t {
  kBlockText = 0,          // horizontal text
  kBlockPicture = 1,
  kBlockHeading = 2,       // horizontal text set apart (headings, captions)
  kBlockVerticalText = 3,  // text in vertical columns
  kBlockTable = 4,         // ruled table
};

// One block, inclusive page coordinates; the list is in reading order.
struct BlockLink {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t type;
  BlockLink* next;
};

// Segments the page into blocks. `layoutFlag` 1 analyses the layout
// (columns, pictures, tables, vertical text); 0 reads all ink as one text
// block. `dataFolder` is a 260-character buffer holding the caller's data
// folder; it is left as it is (the layout analysis needs no data files).
// Null when nothing was found; free the list with DelLink.
VX_EXPORT BlockLink* segPath(const uint8_t* bits, int32_t width, int32_t height, int32_t dpi,
                             int32_t layoutFlag, char* dataFolder);
VX_EXPORT void DelLink(BlockLink* list);

// Measures the slope of the text lines: q / p is dy / dx in page coordinates
// (y down), so q < 0 for lines rising to the right. `bits` may be null, the
// `bitonal` handle is then locked instead. 0 when a skew was measured, else
// non-zero (p = 1, q = 0).
VX_EXPORT int32_t skew(const uint8_t* bits, HGLOBAL bitonal, int32_t width, int32_t height,
                       int32_t dpi, int32_t* p, int32_t* q);

using SegPathProc = BlockLink* (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, char*);
using DelLinkProc = void (*)(BlockLink*);
using SkewProc = int32_t (*)(const uint8_t*, HGLOBAL, int32_t, int32_t, int32_t, int32_t*, int32_t*);

}  // extern "C"
