// Reading one cell: its ink rows packed and classified (or taken from the
// classify cache), the candidates pruned by shape and position rules and the
// language's accent tests, and the best candidate scored (smaller is better,
// 10000 nothing read). Inputs besides the cell come from Latin_PassState and
// the run's line metrics.
#pragma once

#include "Records.h"

struct LatinRunContext;

inline constexpr int kLatinNotScored = 10000;

// The score, also stored in the cell; 10000 with no candidate.
int LatinCell_Recognise(LatinRunContext& run, LatinCell* cell, int positionRules, int fullHeight);
// The candidate stage alone: candidateCount after the rules, -1 refused.
int LatinCell_Classify(LatinRunContext& run, LatinCell* cell, int fullHeight, int positionRules);
