// Each Hangul syllable class (0..2349) spelt on the two-set Korean keyboard:
// the initial as one letter (doubled consonants shifted), the vowel as one
// letter or two for a compound vowel, the final as one letter or two for a
// compound final.
#pragma once

#include <cstdint>

namespace sylla32 {

inline constexpr int kSyllableCount = 2350;

struct SyllableKeyTables {
  uint8_t initialKey[kSyllableCount];  // first letter
  uint8_t vowelKey[kSyllableCount];    // second letter
  uint8_t thirdKey[kSyllableCount];    // third letter, 0 when there are two
  uint8_t keyCount[kSyllableCount];    // 2..5
};

extern const SyllableKeyTables kSyllableKeys;

}  // namespace sylla32
