/*
 * Gives each context its own copy of the shape families and marks line metrics unset, leaving seen
 * as it was.
 */
#include "PassState.h"

#include <cstring>

#include "ShapeFamilies.h"

LatinRunContext::LatinRunContext() { ResetShapeFamilies(); }

LatinRunContext::~LatinRunContext() = default;

void LatinRunContext::ResetShapeFamilies() { std::memcpy(shapeFamily, Latin_ShapeFamily, sizeof shapeFamily); }

void Latin_ResetLineMetrics(LatinZoneGuess* guess) {
  guess->upperLine = guess->meanLine = guess->baseLine = guess->descLine = -2;
}
