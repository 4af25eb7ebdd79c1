// Terms shared by the zone resolution and the case rules: a guess's lines
// under short names, and the two ways a rule rewrites a character.
#pragma once

#include <cstdint>

#include "PassState.h"
#include "Records.h"
#include "post/CharSlot.h"
#include "post/CharTests.h"

namespace latinzones {

// A guess's lines U (upper), M (mean), L (base), D (descender); -2 unknown.
struct Lines {
  int U, M, L, D;
  uint8_t seen;
  explicit Lines(const LatinZoneGuess& g)
      : U(g.upperLine), M(g.meanLine), L(g.baseLine), D(g.descLine), seen(g.seen) {}
  bool Tall() const { return (seen & kSeenTall) != 0; }
  bool Small() const { return (seen & kSeenSmall) != 0; }
  bool Descending() const { return (seen & kSeenDescending) != 0; }
};
inline bool Known(int line) { return line != -2; }

// Slot rows T, B and h = B - T; character rows ct, cb and ch = cb - ct.
struct Rows {
  int T, B, h, ct, cb, ch;
  explicit Rows(const LatinCharSlot& s)
      : T(s.top), B(s.bottom), h(s.bottom - s.top), ct(s.ch->top), cb(s.ch->bottom), ch(s.ch->bottom - s.ch->top) {}
};

inline uint16_t First(const LatinChar* c) { return c->count > 0 ? c->codes[0] : 0; }
// "Set code x": the only alternative is x.
inline void SetCode(LatinChar* c, uint16_t code) {
  c->codes[0] = code;
  c->count = 1;
}
// "Replace by x": the first code only.
inline void Replace(LatinChar* c, uint16_t code) { c->codes[0] = code; }
// Keeps the first occurrence of each code with its score, in stored order;
// the places after the new count get code 0 and score 0.
inline void UniqueAlternatives(LatinChar* c) {
  const int total = c->count < 0 ? 0 : c->count > 10 ? 10 : c->count;
  int unique = 0;
  for (int i = 0; i < total; ++i) {
    bool seen = false;
    for (int k = 0; k < unique && !seen; ++k) seen = c->codes[k] == c->codes[i];
    if (seen) continue;
    c->codes[unique] = c->codes[i];
    c->scores[unique] = c->scores[i];
    ++unique;
  }
  for (int i = unique; i < 10; ++i) c->codes[i] = c->scores[i] = 0;
  c->count = static_cast<int16_t>(unique);
}

// Alternative lookups and the digit test are latinpost's (CharTests.h).
using latinpost::FindAlternative;
using latinpost::IsDigit;
using latinpost::SwapToFirst;

}  // namespace latinzones
