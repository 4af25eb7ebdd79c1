// A horizontal line of a Latin card read by the Latin line recogniser into
// the card buffer. A stand-in until the script regions and Latin word
// spotting hand the recogniser each Latin stretch themselves.
#pragma once

#include <cstdint>

#include "card/RecognitionSeam.h"
#include "linerec/LineRecognition.h"

// Appends the line's characters to card (a row per line, a new row after
// 255); page boxes; 0, or 0x80000014 when the buffer is full.
int32_t Card_ReadLatinLine(CharBuffer* card, const LineImage& line, int length, int thickness);
