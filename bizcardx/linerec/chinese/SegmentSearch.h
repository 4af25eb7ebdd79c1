// The segmentation search of a band: its statistics, the reading and
// emission of column spans, and the walk that decides the characters.
#pragma once

#include <cstdint>

#include "chinese/SegmentRecords.h"

// The glyph readings behind the search, through one table so tests can
// script readings by column span.
struct SpanReaderTable {
  // Columns x0..x1, rows y0..y1 of the band into the band's glyph; unturned
  // keeps a vertical band's glyph as drawn. False when there is no glyph.
  bool (*prepare)(ChineseBandState& band, int x0, int x1, int y0, int y1, bool unturned);
  // The prepared glyph of that span classified as a hanzi.
  void (*hanzi)(ChineseBandState& band, int x0, int x1, int y0, int y1, bool unturned, CandidateSet* out);
  // Symbol verdict of the prepared glyph (a w x h box ending at row
  // position): the character, 0, or -1; the candidates into out.
  int (*symbol)(ChineseBandState& band, int x0, int x1, int y0, int y1, int w, int h, int position, bool unturned,
                CandidateSet* out);
};
SpanReaderTable& Card_SpanReaders();
SpanReaderTable Card_DefaultSpanReaders();

inline constexpr uint16_t kScoreUnreadable = 500;

// Band statistics.
void Card_EstimateGap(const ChineseBandState& band, int* gapEstimate, int* gapsUnreliable);
void Card_EstimateRunHeights(ChineseBandState& band);
void Card_EstimatePitch(ChineseBandState& band, int runCount);
int Card_MarkNarrowRun(ChineseBandState& band, int j, int i);

// Reading and emission of the columns x0..x1 between rows y0 and y1, over
// runs i..j (j = -1: a part of run i).
void Card_RecogniseSpan(ChineseBandState& band, SpanResult* out, int i, int j, int x0, int x1, int y0, int y1);
void Card_EmitSpan(ChineseBandState& band, int i, int j, int x0, int x1, int y0, int y1);
void Card_EmitSpanResult(ChineseBandState& band, const SpanResult& r, int i, int j, int x0, int x1, int y0, int y1,
                         int* lastPitch);
bool Card_SpanExtent(const ChineseBandState& band, int x0, int x1, int y0, int y1, int* width, int* height);
void Card_SpanInkBox(ChineseBandState& band, int x0, int x1, int y0, int y1);
int Card_ColumnRangeInkHeight(const ChineseBandState& band, int x1, int x0);
int Card_BestCutColumn(const ChineseBandState& band, int a, int b);
int Card_SymbolVerdictOfSpan(ChineseBandState& band, int y0, int y1);
int Card_CountHoles(ChineseBandState& band);
// The score of a reading: codes[0] and distances[0] of the box w x h.
uint16_t Card_SpanScore(uint16_t* code, uint16_t distance, int w, int h);

bool Card_IsSplitProneHanzi(uint16_t code);
bool Card_IsMergeableHanzi(uint16_t code);
// Direction: the band's, 'H' or 'V'.
bool Card_IsSteadyHanzi(uint16_t code, char direction);
bool Card_IsDistinctiveLatinCode(uint16_t code);
bool Card_IsDistinctiveLatinChar(int c);
bool Card_IsRoundChar(int c);
bool Card_IsCodeChar(int c);

// Symbols: 9578..9748 (wide) or 9578..9747.
inline bool Card_IsSymbolCode(uint16_t c) { return c >= 9578 && c <= 9748; }
inline bool Card_IsSymbolCode47(uint16_t c) { return c >= 9578 && c <= 9747; }

// The walk over the band's runs.
void Card_SegmentBand(ChineseBandState& band);
