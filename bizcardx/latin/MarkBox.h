// The test that accepts a short horizontal bar below a word gap (an
// underscore between two letters) as part of the word.
#pragma once

#include <cstdint>

// rows and columns are packed pairs (low half first); the bottom (the rows'
// high half) may be raised. 1 when the box holds a bar of its own, else 0.
int Latin_AcceptMarkBox(const uint8_t* image, int width, int height, uint32_t* rows, uint32_t columns);
