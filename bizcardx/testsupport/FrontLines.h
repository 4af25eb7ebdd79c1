// The line images the card front cuts from a rendered card, with the text
// drawn in each, for the line recognisers' tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/CardRenderer.h"

namespace cardtest {

// One horizontal line image of Card_PrepareCard (cut by Card_CutLineImages)
// as a packed 1-bit image, with the drawn line it holds (text empty when no
// drawn line lies in it).
struct FrontLine {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
  std::string text;
};

// Empty when the front refuses the card.
std::vector<FrontLine> FrontLineImages(const RenderedCard& card);

}  // namespace cardtest
