// Word partners the cluster search missed: the classifier visits only the
// prototypes of the clusters nearest a glyph, so on a face unlike any it was
// trained on the right class can lie outside them although its prototype is
// as near as the best candidate's. Before a band is rescored, each
// character's glyph is measured against every prototype of the classes that
// form a word of the word sections with a candidate of a neighbouring
// character, and a class that comes out near the character's best
// candidate joins its list, where the word bonus can weigh it. A neighbour
// whose word the list already holds adds nothing.
#pragma once

#include <cstdint>

#include "LineRecords.h"
#include "chinese/SegmentRecords.h"

// How much farther than a character's best candidate (distance as the
// classifier gives it) a neighbour's candidate may lie and still count (the
// rescoring's word window: ten points of distance / 4), and a missed
// partner to be taken: six points, so that the word bonus (eight) decides
// only where the glyph alone nearly does.
inline constexpr int kNeighbourWindow = 40;
inline constexpr int kPartnerMargin = 24;

// Adds the missed partners to the records' candidate lists (at most nine
// candidates a record, nearest first).
void Card_AddWordPartners(ChineseBandState& band, SegCharResult* records, int count);
