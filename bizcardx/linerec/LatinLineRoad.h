// A Latin row of a card line read by the Latin line recogniser into card
// records. A stand-in until Latin word spotting hands the recogniser each
// Latin stretch itself.
#pragma once

#include <cstdint>
#include <vector>

#include "card/RecognitionSeam.h"

// The characters of a packed 1-bit cut-out (rows of (width + 7) / 8 bytes)
// appended as records made from base (its row fields), boxes shifted by
// (left, top): 0x10 on a word's last character, 'D' for a score above 100,
// the first digit among the alternatives as the digit hint, a code outside
// 0x20..0x7F replaced by the first printable alternative, else '~'. Returns
// the number appended.
int Card_ReadLatinCutOut(const uint8_t* bits, int width, int height, int left, int top, const CharRecord& base,
                         std::vector<CharRecord>& records, std::vector<uint8_t>& codes, std::vector<uint8_t>& marks);
