// Rescoring of a band's candidates with the class bias and the word list,
// and the split of vertical groups of digits or symbols.
#pragma once

#include <cstdint>

#include "chinese/SegmentRecords.h"

void Card_RescoreBand(ChineseBandState& band);
// Nine candidates: the first of each code kept in order, -1 after them.
void Card_DedupeCandidates(int* codes, int* rawCodes, int* scores);
// Exchange sort by score; equal scores change places.
void Card_SortByScore(int* codes, int* scores, int* rawCodes);
void Card_PushRingSlot(ChineseBandState& band, const int* rawCodes, int n, const int* codes, const int* scores);
void Card_ApplyWordBonus(ChineseBandState& band, int previous, int current);
void Card_ClassifyBox(ChineseBandState& band, int x0, int x1, int y0, int y1, BoxReading* out);
// Replaces record *index by its parts when they all read as digits or
// symbols; *index moves past the records that stand in its place.
void Card_SplitVerticalGroup(ChineseBandState& band, int* index);
