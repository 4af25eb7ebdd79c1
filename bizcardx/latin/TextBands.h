// The text rows of one vertical band of a field image: the band window, its
// list of text bands, the row finder and the row measurements it works on.
#pragma once

#include <cstdint>

#include "latin/Records.h"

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
  int32_t centre;  // -1 until found
  int32_t grown;   // 1 once a thin neighbour was folded into its start
  LatinTextBand* next;
};

inline constexpr int32_t kLatinBandNoMemory = -1004;

// A new band (centre -1, flag 0), or null when memory runs out.
LatinTextBand* Latin_NewTextBand(int32_t start, int32_t end);
// Unlinks band (whose predecessor is prev, null for the head) and frees it.
void Latin_RemoveTextBand(LatinTextBand** head, int32_t* count, LatinTextBand* prev, LatinTextBand* band);
void Latin_FreeTextBands(LatinTextBand* list);

// Runs of profile rows above a threshold taken from the middle third of
// sortedProfile (a copy of profile with positions n / 3 .. 2 (n / 3) - 1 in
// sorted place), with the faint runs that keep a blank row to both
// neighbours. 0, or -1004 when memory runs out (no list, count 0).
int32_t Latin_ThresholdBands(const int16_t* profile, int32_t rows, const int16_t* sortedProfile, LatinTextBand** out,
                             int32_t* count);

// The text bands of the window: 1 with the list, 0 (list null) when memory
// runs out.
int Latin_FindBandLines(const LatinBandWindow* window, LatinTextBand** out);
// box: the window as left, top, right, bottom.
int Latin_FindTextBands(const LatinBandWindow* window, const LatinBox* box, LatinTextBand** out);

// Row measurements of the box between the two corners (absolute, inclusive),
// one value per row. The thick profile counts the pixels that are ink in the
// row and in both rows next to it (the first and last rows count plainly).
void Latin_ThickInkProfile(const LatinBandWindow* window, LatinPoint topLeft, LatinPoint bottomRight, int16_t* out);
// Ink pixels of each row divided by the bytes of the row span holding ink
// (0 for none). Returns 1.
int Latin_RowInkDensity(const LatinBandWindow* window, LatinPoint topLeft, LatinPoint bottomRight, int16_t* out);
// The ink box (top, bottom, left, right) of the rectangle given as packed
// pairs (rows, columns); the rectangle itself when it touches fewer than 3
// bytes of columns; its top-left pixel when it holds no ink.
void Latin_InkBox(const uint8_t* image, int width, uint32_t rows, uint32_t columns, int16_t* out);
