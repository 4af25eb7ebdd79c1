// The outline of a card lying in a picture: a photo of a card on a desk or a
// loose scan of it on the scanner's lid. The card is the largest compact
// region that stands apart from the picture's surround (its border ring,
// lighting fitted across it); its four sides are fitted to the region's edge
// and meet in its corners. A tight crop, where the picture is the card, has
// no surround and so no outline: its card is the whole picture.
//
//   Card_FindOutline   the card's corners, roll and sides
//   Card_CutOutline    the card cut out straight (perspective removed)
//
// Grey images are 8-bit, rows of `stride` bytes; cuts are packed rows, top
// row first, with 1 (grey) or 3 (blue, green, red) bytes a pixel.
#pragma once

#include <cstddef>
#include <cstdint>

struct CardPoint {
  double x = 0;
  double y = 0;
};

struct CardOutline {
  bool found = false;
  // Top-left, top-right, bottom-right, bottom-left as the card lies, in
  // picture pixels.
  CardPoint corners[4];
  double roll = 0;    // degrees, positive when the top side descends to the right
  double width = 0;   // mean length of the top and bottom sides
  double height = 0;  // mean length of the left and right sides
  // Relative difference of opposite sides (0 for a card seen square on).
  double keystone = 0;
};

CardOutline Card_FindOutline(const uint8_t* grey, int width, int height, size_t stride);

// The outline's quadrilateral mapped onto an upright rectangle of its mean
// sides less `inset` pixels all round; a malloc'd buffer (the caller frees
// it), null when the cut cannot be made.
uint8_t* Card_CutOutline(const CardOutline& outline, const uint8_t* image, int width, int height, size_t stride,
                         int channels, int inset, int* cutWidth, int* cutHeight);
