// The cell a word is cut again in: the word image's components that belong
// to the characters to re-cut, and the cut paths found through each of them
// together with the straight cuts at the region's ends.
#pragma once

#include <cstdint>

#include "Components.h"
#include "Records.h"

struct LatinRunContext;

// Box = the word image (set->width x set->height), bitmap = workImage (not
// owned) holding the kept components; the set's unmarked components and
// marks are removed. Null when nothing is to be re-cut, a full-size piece
// could not be cut or memory runs out.
LatinCell* Latin_BuildCutCell(LatinRunContext& run, ComponentSet* set, LatinWordCand* word, uint8_t* workImage);
