// Cutting recognised lines where two fields meet: gap, size and script
// passes over the line bookkeeping of a recognition result.
#pragma once

#include <cstdint>

#include "RecognitionSeam.h"

struct LineGapStats {
  int widestIndex;
  int meanWide;
  int meanNarrow;
  int medianGap;
  int widestGap;
  int bigGapCount;
  int bigGapMedian;
  int lastBigGapIndex;
  int atCount;
  int digitCount;
  int hasWW;
};

// Statistics of the horizontal line of n records from first.
LineGapStats Card_LineGapStats(const CharBuffer& result, int first, int n);
bool Card_DecideGapSplit(const CharBuffer& result, int first, int n, const LineGapStats& s);
// Cut positions (split after the returned index), -1 for none.
int Card_FindSizeChange(const CharBuffer& result, int first, int n);
int Card_FindScriptChange(const CharBuffer& result, int first, int n);

void Card_SplitAtWidestGap(CharBuffer* result);
void Card_SplitAtSizeChange(CharBuffer* result);
void Card_SplitScripts(CharBuffer* result);
