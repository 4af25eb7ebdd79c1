// Terms shared by the zone resolution and the case rules: a guess's lines
// under short names, and the two ways a rule rewrites a character.
#pragma once

#include <cstdint>

#include "latin/PassState.h"
#include "latin/Records.h"
#include "latin/post/CharSlot.h"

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
// Index of the first alternative from `from` on with the code, -1 none.
inline int Find(const LatinChar* c, uint16_t code, int from = 0) {
  for (int i = from; i < c->count && i < 10; ++i)
    if (c->codes[i] == code) return i;
  return -1;
}
// Alternative i moves to the first place, the old first to its place.
inline void ToFirst(LatinChar* c, int i) {
  if (i <= 0) return;
  const uint16_t code = c->codes[i], score = c->scores[i];
  c->codes[i] = c->codes[0];
  c->scores[i] = c->scores[0];
  c->codes[0] = code;
  c->scores[0] = score;
}
inline bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

}  // namespace latinzones
