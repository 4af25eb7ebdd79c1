// Cutting a piece that holds several touching characters: natural gaps of
// the column projection, cuts where neighbouring columns do not overlap,
// forced cuts at the middle or the thirds, and last connected components.
// Every proposed cut is classified part by part and kept only when the parts
// read well.
//
// All helpers work on the context's split image: an 8-bit copy of the piece
// with a one-pixel paper border, ink 255, stride ((width + 7) / 8) * 8 + 2.
#pragma once

#include <cstdint>

#include "recog/WorkContext.h"

namespace sylla32 {

// bits: 1-bit rows of (width + 7) / 8 bytes, top bit first. For a vertical
// piece width and height come along-first and are exchanged. Returns the
// number of parts written to parts (2..495), or 0 when the piece stays whole.
int SplitTouchingPiece(const uint8_t* bits, int width, int height, int vertical, PartRecord* parts,
                       PieceRecord box, WorkContext* ctx);

void ProjectPiece(WorkContext* ctx);
int FindPieceColumnRuns(WorkContext* ctx);
int MeasureRunRows(int k, WorkContext* ctx);
bool CutDiagonalJoins(int width, WorkContext* ctx);
void CutAtMiddle(int m, WorkContext* ctx);
void CutAtThirds(int m, WorkContext* ctx);
void ScaleColumnRun64(int k, uint8_t* glyph, const WorkContext* ctx);
int ClassifyColumnRuns(int n, int vertical, int pieceAcross, PartRecord* parts, const PieceRecord& box,
                       WorkContext* ctx);
int LabelComponents(WorkContext* ctx);
int MergeComponents(int n, WorkContext* ctx);
void ScaleComponent64(int k, uint8_t* glyph, const WorkContext* ctx);
int ClassifyComponents(int n, int vertical, int pieceAcross, PartRecord* parts, const PieceRecord& box,
                       WorkContext* ctx);

}  // namespace sylla32
