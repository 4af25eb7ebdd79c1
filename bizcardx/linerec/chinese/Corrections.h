// Character corrections of the Chinese recogniser: by the glyph's shape, at
// emission against the previous records, by the context of Latin letters,
// digits and symbols, and by pairs of neighbours over the band.
#pragma once

#include <cstdint>

#include "LineRecognition.h"
#include "chinese/BandState.h"

// Shape rules on a fresh reading of a width x height box between rows top
// and bottom; the new first code.
uint16_t Card_FixByGeometry(const ChineseBandState& band, CandidateSet* cs, int width, int top, int bottom, int height);
// Letter case of a symbol's first code by the box.
void Card_FixLetterCase(const ChineseBandState& band, uint16_t* codes, int width, int height);
// The rules at emission for the band's next record c, read between rows y0
// and y1; false when c was merged into an earlier record or dropped.
bool Card_RulesAtEmission(ChineseBandState& band, SegCharResult& c, int y0, int y1);
// Pair rules at emission; true when one applied.
bool Card_FixPairTable(SegCharResult& p, SegCharResult& c);
void Card_FixTriple(SegCharResult& pp, SegCharResult& p, SegCharResult& c);
// Over the band's records, after the rescoring.
void Card_FixSymbolContext(ChineseBandState& band);
void Card_FixBandPairs(ChineseBandState& band);
bool Card_FixListPairs(SegCharResult& p, SegCharResult& c);
bool Card_IsChineseNumeral(uint16_t code);
bool Card_IsEnclosedHanzi(uint16_t code);
// The horizontal strokes of the band's glyph.
void Card_RowProfileOfGlyph(const uint8_t* glyph, int* profile);
void Card_SmoothRowProfile(int* profile);
int Card_CountStrokePeaks(const int* profile);
// Candidate k moved to first place in the record.
void Card_PromoteCandidate(SegCharResult& r, int k);
