// The context rules that settle a piece from its two neighbours in the ring:
// look-alike marks, digits and letters, and Hangul pairs that one box alone
// does not tell apart.
#pragma once

#include "recog/WorkContext.h"

namespace sylla32 {

// Settles slot (k + 2) mod 3 (P), with L = slot (k + 1) mod 3 before it and
// R = slot k mod 3 after it.
void DecideSymbolByContext(int k, WorkContext* ctx);

}  // namespace sylla32
