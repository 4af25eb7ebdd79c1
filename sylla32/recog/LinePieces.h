// The boxes of one segmented line as piece records along and across the
// line, the gaps between them and the line's reference sizes.
#pragma once

#include "records/linerecords.h"
#include "recog/WorkContext.h"

namespace sylla32 {

// Fills records and the per-piece arrays of ctx; returns the piece count, 0
// when the line is skipped. Line and boxes are clipped to the page held in
// ctx: a box left empty or reversed is dropped, and its index stays unused.
int BuildLinePieces(const SegLine* line, LineSizes* sizes, PieceRecord* records, WorkContext* ctx);
// The reference sizes from the pieces that BuildLinePieces made; returns 1.
int MeasureLineSizes(LineSizes* sizes, int pieceCount, WorkContext* ctx);

}  // namespace sylla32
