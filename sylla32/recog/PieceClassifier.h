// One line piece through glyphk: cut from the page, its glyph features
// built, and classified by the second group first for odd or small boxes,
// else (or when that answer does not stand) by the full model.
#pragma once

#include <cstdint>

#include "glyph/GlyphShapeFeatures.h"
#include "glyphk/GlyphCandidates.h"
#include "recog/WorkContext.h"

namespace sylla32 {

inline constexpr int kModeHorizontal = 72;  // 'H'
inline constexpr int kModeVertical = 86;    // 'V'

// Copies the inclusive rectangle of the 1-bit page into dest as rows of
// (right - left + 8) / 8 bytes, the left bound in the top bit of each row's
// first byte, bits past the right bound clear. Pixels outside the page read
// as paper.
void ExtractPieceBits(const uint8_t* image, int pageWidth, int pageHeight, int left, int top, int right,
                      int bottom, uint8_t* dest);

// a1..a2 along the line, b1..b2 across it (mode 72: columns, rows; otherwise
// rows, columns). Returns the candidate count, 0 when nothing was found.
int ClassifyPiece(const uint8_t* image, int pageWidth, int pageHeight, int a1, int a2, int b1, int b2,
                  int refAlong, int refAcross, GlyphFeatureRecord* record, GlyphCandidates* result, int mode,
                  int jamoAllowed, WorkContext* ctx);

}  // namespace sylla32
