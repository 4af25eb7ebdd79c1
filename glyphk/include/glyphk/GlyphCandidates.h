// The candidate record both character classifiers fill in the caller's
// storage: ten class codes, ten auxiliary values and ten distances, best first.
#pragma once

#include <cstddef>
#include <cstdint>

struct GlyphCandidates {
  uint16_t code[10];
  uint16_t aux[10];
  uint16_t dist[10];
};
static_assert(sizeof(GlyphCandidates) == 60);
static_assert(offsetof(GlyphCandidates, aux) == 20 && offsetof(GlyphCandidates, dist) == 40);
