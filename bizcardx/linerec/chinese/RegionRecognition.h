// The Chinese recogniser's entry: a text region split into bands, each band
// cleaned, profiled and cut into column runs before the segmentation search.
#pragma once

#include <cstdint>

#include "LineRecognition.h"
#include "chinese/SegmentRecords.h"

inline constexpr int kRegionResultRoom = 512;
inline constexpr int kBandRoom = 64;

// Records written (0 when none), or -1 when the region holds no band. out
// holds kRegionResultRoom records; direction is 'H' or 'V'.
// Band: the line run's band state; nothing is read without one.
int Card_RecogniseChineseRegion(ChineseBandState* band, int height, const uint8_t* bitmap, int width,
                                SegCharResult* out, char direction);
// Bands (at most kBandRoom), or -1 when the row arrays cannot be had.
int Card_SplitRegionIntoBands(const uint8_t* bitmap, int width, int height, BandRecord* out);
// Records of the band, left in the band's record array.
int Card_RecogniseBand(ChineseBandState& band, int width, const uint8_t* bitmap, char direction, int top, int bottom);

// Column segmentation of the band copy, in this order.
void Card_CleanBandNoise(ChineseBandState& band, int width, int height);
void Card_RowProfile(ChineseBandState& band, int height);
void Card_ColumnInkCounts(ChineseBandState& band, int width, int height);
void Card_ColumnExtents(ChineseBandState& band, int width);
void Card_InkColumnRange(ChineseBandState& band, int width);
void Card_FindColumnRuns(ChineseBandState& band, int width);
void Card_RemoveThinLinks(ChineseBandState& band, int width);
void Card_CutWideRuns(ChineseBandState& band, int width);
// 1 when the column holds no ink in rows first..last of the band.
int Card_ColumnRangeEmpty(const ChineseBandState& band, int first, int column, const uint8_t* bitmap, int last);
// RunHeight of run over columns first..last; sets RunTop and RunBottom.
int Card_RunVerticalExtent(ChineseBandState& band, int last, int first, int run);
