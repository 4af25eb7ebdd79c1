// Geometric tests on a recognised cell that confirm or correct its class:
// marks above vowels, the I / l / 1 decision, slant, a lower-left foot, a
// full-height column and the balance of the right edge. Rows are counted
// from the cell's first ink row.
#pragma once

#include "Records.h"

int LatinCell_HasTwoDotsAbove(LatinCell* cell);
int LatinCell_HasRingAbove(LatinCell* cell);
// A dot rather than a slanted accent.
int LatinCell_TopMarkIsUpright(LatinCell* cell);
int LatinCell_LacksFullColumn(LatinCell* cell);
int LatinCell_HasLowerLeftFoot(LatinCell* cell);
// Rewrites the candidates for a serif '1' (result 3), a serif 'I' (1) or a
// plain bar 'l' (0).
int LatinCell_DecideIl1(LatinCell* cell);
int LatinCell_LeansRight(LatinCell* cell);
// 1 the lower right reaches out, 2 the upper right does, 0 neither.
int LatinCell_RightEdgeBalance(LatinCell* cell);
// The mark above a vowel: 4 acute, 5 tilde, 1 and 2 further shapes, 0 none.
int LatinCell_ClassifyAccent(LatinCell* cell);
