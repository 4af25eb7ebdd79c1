// Suffix stemmer for lower-case English words (the classic five-step suffix
// rules; "bli" -> "ble", an extra "logi" -> "log", words of one or two
// letters untouched).
#pragma once

#include <cstdint>

struct StemmerState {
  char* b;    // the word, modified in place
  int32_t k;  // index of the last letter
  int32_t j;  // index used by the suffix tests
};

// Copies length bytes of source to destination (room for length + 1), stems
// them, ends the stem with a NUL and returns its length (also in newLength);
// -1 for a negative length.
int Latin_StemWord(const char* source, char* destination, int length, int* newLength);
