// Colons read as semicolons, by either recogniser: in the line bitmap a
// colon is two dots of one height, where a semicolon's lower part, a dot
// with a tail, stands half again as tall as the dot above it.
#include <algorithm>

#include "LineRecognition.h"
#include "chinese/ClassTables.h"

void Card_MendColons(CharBuffer* card, int first, const uint8_t* bits, int length, int thickness) {
  if (card == nullptr || card->chars == nullptr || bits == nullptr) return;
  const int stride = (length + 7) / 8;
  for (int i = std::max(first, 0); i < card->count; ++i) {
    CharRecord& r = card->chars[i];
    if (card->codes[2 * i] != ';' || card->codes[2 * i + 1] != 0) continue;
    const int x0 = std::max<int>(r.left, 0), x1 = std::min(r.left + r.width - 1, length - 1);
    const int y0 = std::max<int>(r.top, 0), y1 = std::min(r.top + r.height - 1, thickness - 1);
    // The heights of the box's row groups of ink, top down.
    int parts = 0, heights[3] = {};
    bool inPart = false;
    for (int y = y0; y <= y1; ++y) {
      bool ink = false;
      for (int x = x0; x <= x1 && !ink; ++x) ink = (bits[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
      if (ink && !inPart) ++parts;
      inPart = ink;
      if (ink && parts <= 3) ++heights[parts - 1];
    }
    if (parts != 2 || 4 * heights[1] > 5 * heights[0]) continue;
    card->codes[2 * i] = ':';
    r.classWord = static_cast<int16_t>(AsciiClass(':'));
  }
}
