#include "Straighten.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CardOutline.h"

namespace {

// Rolls and slants the card's own steps take as they are.
constexpr double kLeastRoll = 1.0;       // degrees
constexpr double kLeastKeystone = 0.02;  // relative difference of opposite sides

}  // namespace

StraightCard::~StraightCard() { std::free(image); }

uint8_t* StraightCard::Release() {
  uint8_t* p = image;
  image = nullptr;
  return p;
}

void Card_StraightenCard(const uint8_t* grey, int width, int height, const uint8_t* image,
                         int32_t format, StraightCard* out) {
  const CardOutline outline = Card_FindOutline(grey, width, height, size_t(width));
  if (!outline.found || (std::fabs(outline.roll) < kLeastRoll && outline.keystone < kLeastKeystone)) return;
  const int channels = format == 2 || format == 4 ? 3 : 1;
  const size_t row = size_t(width) * size_t(channels);
  // Padded rows bottom first (formats 3 and 4) are put top first first.
  std::vector<uint8_t> upright;
  const uint8_t* source = channels == 1 ? grey : image;
  if (format == 4) {
    const size_t stride = (row + 3) / 4 * 4;
    upright.resize(row * size_t(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(&upright[size_t(y) * row], image + size_t(height - 1 - y) * stride, row);
    source = upright.data();
  }
  // Cut a little inside the card, so that no desk shows along its edges.
  const int inset = 2 + int(std::min(outline.width, outline.height) * 0.006);
  int w = 0, h = 0;
  uint8_t* cut = Card_CutOutline(outline, source, width, height, row, channels, inset, &w, &h);
  if (cut == nullptr) return;  // too small or too large to cut: as it stands
  out->image = cut;
  out->format = channels == 1 ? 1 : 2;
  out->width = w;
  out->height = h;
  out->angle = int32_t(std::lround(outline.roll * M_PI / 180.0 * 65536.0));
}
