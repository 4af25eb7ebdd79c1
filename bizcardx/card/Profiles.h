// Projection profiles of bilevel images, the runs cut from them, box tests
// and the predicates the layout stages share. All stateless.
#pragma once

#include <cstdint>

#include "Bilevel.h"
#include "LayoutRecords.h"

// For a byte holding exactly one contiguous stretch of at least two set bits,
// that stretch's length; 0 for every other byte.
extern const uint8_t kStretchLength[256];

int Layout_ColumnProfile(const uint8_t* img, int width, const CardBox& box, int16_t* out);
int Layout_RowProfile(const uint8_t* img, int width, const CardBox& box, int16_t* out);
// Row counts that leave isolated specks of inner bytes out.
int Layout_RowProfileNoSpecks(const uint8_t* img, int width, const CardBox& box, int16_t* out);
int32_t Layout_BoxInk(const uint8_t* img, int width, const CardBox& box);
// The smallest box holding the box's ink, widened by margin and clamped to
// box; *empty 1 (box unchanged) when it holds none.
CardBox Layout_TightenBox(const uint8_t* img, int width, const CardBox& box, int margin,
                          int* empty);
int Layout_TightenRegions(const uint8_t* img, int width, LayoutRegion* list, int margin);
// Copies the box's bytes row by row, bits outside the box cleared; returns
// the row length in bytes.
int Layout_CropBox(const uint8_t* img, int width, const CardBox& box, uint8_t* out);

int32_t Layout_FindRuns(int16_t* profile, int length, int threshold, int dropLength, int bridge,
                        int minLength, ProfileRun** list, int16_t* runCount, int16_t* closed);
void Layout_MergeCloseRuns(ProfileRun* list, int gapLimit, int16_t* count);
int Layout_LargestRunGap(const ProfileRun* list);
void Layout_FreeRuns(ProfileRun** list);
// A run threshold 0..5; reorders the profile.
int Layout_NoiseLevel(int16_t* profile, int length);
int32_t Layout_RowRuns(const uint8_t* img, int width, const CardBox& box, int mode,
                       ProfileRun** list, int16_t* count);
int32_t Layout_ColumnRuns(const uint8_t* img, int width, const CardBox& box, int mode,
                          ProfileRun** list, int16_t* count);
int32_t Layout_TypicalRunLength(const ProfileRun* list, int count, int16_t* length);
int32_t Layout_ClusterMean(const int16_t* values, int count, int16_t* mean, int16_t* members);

// Tests on the vertical extents of two boxes (swap x and y for horizontal).
int Layout_OverlapHalfOfTaller(const CardBox& a, const CardBox& b);
int Layout_OverlapThreeQuartersOfTaller(const CardBox& a, const CardBox& b);
int Layout_OverlapThreeQuartersOfShorter(const CardBox& a, const CardBox& b);
int Layout_OverlapFourFifthsOfShorter(const CardBox& a, const CardBox& b);
int Layout_SameLineBand(const CardBox& a, const CardBox& b);
void Layout_UniteBox(CardBox* a, const CardBox& b);
