// A card photographed rolled or tilted is straightened before the card's own
// steps: its outline is found in the picture, and the card is cut out
// upright, so that what remains of its skew lies well within the fine skew
// search. A card that lies square (a flat scan, a tight crop, a card under
// the camera at less than a degree) passes unchanged.
#pragma once

#include <cstdint>

// The straightened card: the cut in format 1 (grey) or 2 (blue, green,
// red), packed rows top first, and the roll it was turned by.
struct StraightCard {
  uint8_t* image = nullptr;  // malloc'd; null when the card passes unchanged
  int32_t format = 0;
  int width = 0;
  int height = 0;
  int32_t angle = 0;  // radians x 65536, positive when the card descended to the right

  StraightCard() = default;
  StraightCard(const StraightCard&) = delete;
  StraightCard& operator=(const StraightCard&) = delete;
  ~StraightCard();
  // Hands the cut over (to the caller of the card export).
  uint8_t* Release();
};

// Finds the card in the grey picture (the caller's image converted) and,
// when it lies rolled by more than a degree or is seen at a slant, cuts it
// out of the caller's image (format 1 to 4) into `out`; otherwise `out`
// stays empty.
void Card_StraightenCard(const uint8_t* grey, int width, int height, const uint8_t* image, int32_t format,
                         StraightCard* out);
