// A band window of a field image and its list of text bands: the records,
// the list's upkeep and the bands a row profile's threshold makes.
#pragma once

#include <cstdint>
#include <vector>

// One band of a region, with the image it reads. Rows and columns are
// absolute in the image and inclusive.
struct LatinBandWindow {
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  const uint8_t* image;  // packed 1-bit, rows of (width + 7) / 8 bytes
  int32_t width;
  int32_t height;
  int16_t inkTop;  // the band's ink box
  int16_t inkBottom;
  int16_t inkLeft;
  int16_t inkRight;
};

// A text row of a band window; rows relative to the window's top.
struct LatinTextBand {
  int32_t start;
  int32_t end;
  int32_t centre = -1;  // -1 until found
  int32_t grown = 0;    // 1 once a thin neighbour was folded into its start
};

// A window's text bands, top to bottom.
using LatinTextBands = std::vector<LatinTextBand>;

// Runs of profile rows above a threshold taken from the middle third of
// sortedProfile (a copy of profile with positions n / 3 .. 2 (n / 3) - 1 in
// sorted place), with the faint runs that keep a blank row to both
// neighbours.
void Latin_ThresholdBands(const int16_t* profile, int32_t rows, const int16_t* sortedProfile, LatinTextBands* out);
