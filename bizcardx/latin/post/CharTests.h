// Small tests and edits on one recognised character shared by the word and
// line repairs.
#pragma once

#include <cstdint>
#include <memory>

#include "Records.h"

namespace latinpost {

inline constexpr uint16_t kApostrophe = 39;
inline constexpr uint16_t kDoubleQuote = 34;
// Both doubt marks of a character (flags 0x100 and 0x200).
inline constexpr uint32_t kDoubtMarks = 0x100 | 0x200;

inline bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }
inline bool IsUpper(uint16_t c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLower(uint16_t c) { return c >= 'a' && c <= 'z'; }
// A-Z, a-z and the Windows-1252 letters 192 to 255.
inline bool IsLetter(uint16_t c) { return IsUpper(c) || IsLower(c) || (c >= 192 && c <= 255); }
inline bool IsAsciiAlnum(uint16_t c) { return IsUpper(c) || IsLower(c) || IsDigit(c); }

inline uint16_t First(const LatinChar* c) { return c->codes[0]; }

// Letters whose shapes a digit takes in some face.
inline bool LooksLikeDigit(uint16_t c) {
  constexpr char kLetters[] = "lIi|!tOoQDzZsSbGBgqnuU";
  for (const char* p = kLetters; *p != '\0'; ++p)
    if (c == static_cast<uint16_t>(*p)) return true;
  return false;
}
inline int Height(const LatinChar* c) { return c->bottom - c->top; }
inline int Width(const LatinChar* c) { return c->right - c->left; }

// Index of the first alternative from `from` on with the code, -1 when none.
inline int FindAlternative(const LatinChar* c, uint16_t code, int from = 0) {
  for (int i = from; i < c->count && i < 10; ++i)
    if (c->codes[i] == code) return i;
  return -1;
}
inline bool HasAlternative(const LatinChar* c, uint16_t code, int from = 1) { return FindAlternative(c, code, from) >= 0; }

// Alternative i becomes the first, the old first takes its place.
inline void SwapToFirst(LatinChar* c, int i) {
  if (i <= 0) return;
  const uint16_t code = c->codes[i], score = c->scores[i];
  c->codes[i] = c->codes[0];
  c->scores[i] = c->scores[0];
  c->codes[0] = code;
  c->scores[0] = score;
}

// The character becomes code: its alternative of that code moves to the
// first place, or the first code is overwritten when it has none.
inline void Become(LatinChar* c, uint16_t code) {
  const int i = FindAlternative(c, code);
  if (i > 0)
    SwapToFirst(c, i);
  else
    c->codes[0] = code;
}

// Cuts the word's character in two: it keeps its columns up to `end`, and
// a copy of it after it, holding the one code `code`, takes the columns from
// `start` to the character's right. Returns the copy.
inline LatinChar* SplitOff(LatinWordCand* w, LatinChar* c, int end, int start, uint16_t code) {
  auto copy = std::make_unique<LatinChar>(*c);
  copy->next = std::move(c->next);
  copy->left = static_cast<int16_t>(start);
  copy->count = 1;
  copy->codes[0] = code;
  c->right = static_cast<int16_t>(end);
  c->next = std::move(copy);
  ++w->charCount;
  return c->next.get();
}

}  // namespace latinpost
