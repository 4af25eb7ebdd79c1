// Tests on one candidate piece P cut out of a touching-glyph cell W between
// boundaries a (left) and b (right), -1..n with n = W's cut count: whether a
// boundary cuts ink, the piece's boundary bits, small marks as punctuation,
// ordinary pieces read with their marks and the language's accents, and the
// punctuation rules against the narrower candidates recorded for b.
#pragma once

#include <cstdint>

#include "LetterClasses.h"
#include "Records.h"

struct LatinRunContext;

// The shape class the splitter reads a code by: its family, with the
// classifier's vertical bar among the 'l' strokes.
inline uint16_t Latin_SplitShape(LatinRunContext& run, uint16_t code) {
  return code == '|' ? 'l' : Latin_FamilyOf(run, code);
}

// 1 when 0 <= b < n and path b is no seam; the edges and seams are clean.
int LatinCell_IsInkCut(const LatinCell* W, int b);
// attributes[0] of P: 0x10 a cuts ink, 0x20 b cuts ink, 0x40 a clean
// boundary lies inside or P's marks sit on a letter without one.
void LatinCell_SetCutFlags(int a, LatinCell* W, int b, LatinCell* P);
int Latin_IsSmallLowMark(LatinCell* W, int x, LatinCell* P);
int Latin_IsDotSized(LatinRunContext& run, LatinCell* P);
int Latin_IsFreeDash(LatinCell* W, int a, int b, const LatinBox* imageBox, LatinCell* P);
int Latin_IsDotBesideCut(LatinCell* W, int a, int b, LatinCell* P);
// 0 go on, 1 accept at once, 4 reject.
int Latin_ClassifySmallMark(LatinRunContext& run, int a, int b, const LatinBox* imageBox, LatinCell* W, LatinCell* P);
// before receives P's bare result first (it is a result cell of the caller).
LatinCell* Latin_RetryWithMarks(LatinRunContext& run, LatinCell* before, LatinCell* W, int a, int b, LatinCell* P);
LatinCell* Latin_AttachLanguageAccents(LatinRunContext& run, LatinCell* before, LatinCell* W, int a, int b,
                                       LatinCell* P);
// 0 go on, 1 record and stop extending, 4 drop the piece.
int Latin_ClassifyPiece(LatinRunContext& run, int a, int b, LatinBox* boxes, LatinCell* W, LatinCell* P);
int Latin_PunctuationContextRules(LatinRunContext& run, LatinCell* W, LatinCell* P, int a, int b, LatinBox* boxes,
                                  LatinCell* table, int count, const int* leftBounds, LatinCell* previous);
void Latin_DotlessIRepair(LatinCell* W, int a, LatinCell* P);

// The cut path at boundary b, null at the edges (b < 0 or b >= n).
const LatinCutPath* Latin_CutAt(const LatinCell* W, int b);
int Latin_CutCount(const LatinCell* W);
