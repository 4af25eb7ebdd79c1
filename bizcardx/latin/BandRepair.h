// Repairs of a band window's text bands: the typical band height, bands
// missed inside tall gaps, thin bands (accents, dots, cut-off tops and
// descenders) folded into the band they belong to, in the window's list of
// bands. windowBox is the window as left, top, right, bottom; band rows are
// relative to its top.
#pragma once

#include <cstdint>

#include "BandRecords.h"
#include "Records.h"

// Typical height of the first n bands (scratch: n entries); 40 when no band
// is taller than 17 rows.
int Latin_BandHeightEstimate(const LatinTextBands& bands, int16_t* scratch, int32_t n);
// The typical height; in windows of 200 columns or more with 6 bands or more,
// also adds the text rows found inside gaps taller than it. profile: window
// height + 1 entries.
int Latin_FindBandsInGaps(const LatinBandWindow* window, LatinTextBands* bands, int16_t* profile,
                          const LatinBox* windowBox);
// Folds bands thinner than limit rows into the neighbour their strokes reach.
void Latin_MergeThinBands(const LatinBandWindow* window, LatinTextBands* bands, int limit, const LatinBox* windowBox);
// Folds short bands into the taller band below them when both form one
// line; 0 when the window is missing or there is no band, else 1.
int Latin_MergeCloseBands(const LatinBandWindow* window, LatinTextBands* bands, int typical,
                          const LatinBox* windowBox);
// 1 when the strokes of upper continue into lower as one text line.
int Latin_BandsFormOneLine(const LatinBandWindow* window, const LatinTextBand* upper, const LatinTextBand* lower,
                           int typical, const LatinBox* windowBox);
// The highest (lowest) row, relative to the window top, that strokes leaving
// the band's first (last) row reach within limit rows. Pixels outside the
// image or the window read as background.
int Latin_InkReachAbove(const uint8_t* image, int width, const LatinTextBand* band, const LatinBox* windowBox,
                        int limit);
int Latin_InkReachBelow(const uint8_t* image, int width, int height, const LatinTextBand* band,
                        const LatinBox* windowBox, int limit);
