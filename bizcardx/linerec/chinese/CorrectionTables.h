// The character-pair rules of the Chinese recogniser, written as text.
#pragma once

#include <span>

// Two characters read as `from`, meant as `to` (each a pair).
struct PairRewrite {
  const char16_t* from;
  const char16_t* to;
};

// At emission: pairs rewritten, and pairs whose first or second character
// is promoted among its record's candidates.
std::span<const PairRewrite> Card_EmissionPairs();
std::span<const char16_t* const> Card_PromoteFirstPairs();
std::span<const char16_t* const> Card_PromoteSecondPairs();
// Over the band.
std::span<const PairRewrite> Card_BandPairs();
