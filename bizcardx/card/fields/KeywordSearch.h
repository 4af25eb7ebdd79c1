// Word bounds and the whole-word tests the keyword passes share.
#pragma once

#include "fields/Scoring.h"

struct WordSpan {
  int first, last;  // inclusive spaced positions
};
// The word (stretch between consecutive gap-table entries) holding p.
WordSpan Field_WordAt(const FieldLine& l, int p);
// A search result as 0-based first and last spaced positions.
struct MatchSpan {
  int first, last;
};
MatchSpan Field_MatchSpan(const ApproxResult& r, int spacedLength);
