// The rules that prune and rewrite a classified cell's candidates: its shape
// (width against ink height, the word's and block's heights) and its place
// against the block rows or the line metrics.
#pragma once

#include <cstdint>

#include "Records.h"

struct LatinRunContext;

struct LatinCandidateRules {
  LatinCell* cell;
  int count;         // candidates classified
  uint8_t keep[10];  // 0: dropped by a rule
  int W;             // box width
  int inkH;          // ink rows classified
  int wordH;         // word bottom - top ink row
  int blockH;        // block bottom - top ink row
};

void Latin_ApplyShapeRules(LatinRunContext& run, LatinCandidateRules& r);
// The block-row rules, or with positionRules the line-metrics rules.
void Latin_ApplyPositionRules(LatinRunContext& run, LatinCandidateRules& r, int positionRules);
