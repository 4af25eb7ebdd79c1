// Letters of the dictionary: how a word in the KS X 1001 two-byte code is
// cut into letter numbers, shared by the builder and the lookups. The Hangul
// syllables 0xB0A1-0xC8FE number 0-2349 in code order; only letters 0-2349
// take part in a trie.
#pragma once

#include <cstdint>

namespace sylla32 {

inline constexpr int kTrieLetterCount = 2350;
inline constexpr uint16_t kNoColumn = 0xFFFF;

// Letter for the bytes at p (`remaining` of them, at least 1), or -1 for a
// letter that is skipped; `taken` gets the bytes the letter covers. A lead
// byte in the last place is read as a one-byte letter, as one followed by 0.
inline int NextTrieLetter(const unsigned char* p, int remaining, int& taken) {
  const unsigned first = p[0];
  const unsigned second = remaining > 1 ? p[1] : 0;
  if (first < 0x80 || second == 0) {
    taken = 1;
    return static_cast<int>(first);
  }
  taken = 2;
  if (first <= 0xA0) return 0;
  if (first <= 0xAF) return -1;
  const int letter = static_cast<int>(first - 0xB0) * 94 + static_cast<int>((second + 0x5F) & 0xFF);
  return letter < kTrieLetterCount ? letter : -1;
}

}  // namespace sylla32
