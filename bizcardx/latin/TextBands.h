// The text rows of one vertical band of a field image: the row finder.
#pragma once

#include "BandMeasures.h"
#include "BandRecords.h"
#include "Records.h"

// The text bands of the window: 1 with the bands, 0 (none) when memory runs
// out.
int Latin_FindBandLines(const LatinBandWindow* window, LatinTextBands* out);
// box: the window as left, top, right, bottom.
int Latin_FindTextBands(const LatinBandWindow* window, const LatinBox* box, LatinTextBands* out);
