/*
 * Finds unlabelled ink and floods it with a label in place, measuring the bounding box on the way.
 * Labelled pixels no longer hold 255, so the next seed search passes over them.
 */
#include "recog/ComponentLabels.h"

#include <algorithm>

namespace sylla32 {

bool FindComponentSeed(const LabelImage& image, int* seedX, int* seedY) {
  for (int x = 1; x <= image.width - 2; ++x)
    for (int y = 1; y <= image.height - 2; ++y)
      if (image.pixels[static_cast<size_t>(y) * image.stride + x] == 255) {
        *seedX = x;
        *seedY = y;
        return true;
      }
  return false;
}

ComponentRecord GrowComponentLabel(const LabelImage& image, int label, int seedX, int seedY, bool eightConnected,
                                   int pieceHeight) {
  // Only the low 8 bits are stored; they must not be 255, or labelled pixels would still count as
  // fresh ink and the passes could repeat for ever.
  const auto L = static_cast<uint8_t>(label);
  auto at = [&](int x, int y) -> uint8_t& { return image.pixels[static_cast<size_t>(y) * image.stride + x]; };
  ComponentRecord c{seedY, seedX, seedY, seedX, 1, 1, pieceHeight, label, label, 1};
  auto mark = [&](int x, int y) {
    at(x, y) = L;
    c.minX = std::min(c.minX, x);
    c.maxX = std::max(c.maxX, x);
    c.minY = std::min(c.minY, y);
    c.maxY = std::max(c.maxY, y);
  };
  at(seedX, seedY) = L;
  for (bool changed = true; changed;) {
    changed = false;
    // Neighbours are read without bounds checks, which the one-pixel margin of the scan allows.
    // New labels spread within the same pass, so few rounds are needed for simple shapes.
    for (int x = 1; x <= image.width - 2; ++x)
      for (int y = 1; y <= image.height - 2; ++y)
        if (at(x, y) == 255 && (at(x, y - 1) == L || at(x - 1, y) == L ||
                                (eightConnected && (at(x - 1, y - 1) == L || at(x - 1, y + 1) == L)))) {
          mark(x, y);
          changed = true;
        }
    for (int x = image.width - 2; x >= 1; --x)
      for (int y = image.height - 2; y >= 1; --y)
        if (at(x, y) == 255 &&
            (at(x + 1, y) == L || at(x, y + 1) == L || at(x + 1, y - 1) == L || at(x + 1, y + 1) == L)) {
          mark(x, y);
          changed = true;
        }
  }
  c.height = c.maxY - c.minY + 1;
  c.width = c.maxX - c.minX + 1;
  return c;
}

}  // namespace sylla32
