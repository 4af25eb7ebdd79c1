// A glyph of the run's field image read among the digit classes alone: the
// nearest digit prototype of the loaded models beside the nearest prototype
// of any class, both at the classifier's distance scale.
#pragma once

#include <cstdint>

struct LatinRunContext;

struct LatinDigitReading {
  uint16_t digit = 0;     // '0'..'9'; 0 when the box holds no ink or no model a digit
  int32_t distance = 0;   // to the nearest digit prototype
  int32_t nearest = 0;    // to the nearest prototype of any class
  int32_t byDigit[10] = {};  // to the nearest prototype of each digit, INT32_MAX when none
};

// The ink of columns left..right, rows top..bottom (field-image pixels,
// clipped to the image) as one glyph.
LatinDigitReading Latin_ReadAsDigit(LatinRunContext& run, int left, int top, int right, int bottom);
