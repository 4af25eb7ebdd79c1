#include "testsupport/FrontLines.h"

#include "pipeline/Preprocess.h"

namespace cardtest {

std::vector<FrontLine> FrontLineImages(const RenderedCard& card) {
  LineImage* lines = nullptr;
  uint16_t count = 0, recWidth = 0, recHeight = 0;
  int32_t angle = 0;
  float scale = 0;
  CardBox box{};
  std::vector<FrontLine> out;
  if (Card_PrepareCard(card.image.data, static_cast<int16_t>(card.image.cols), static_cast<int16_t>(card.image.rows),
                       &lines, &count, &angle, &recWidth, &recHeight, &scale, &box) != 0)
    return out;
  for (int i = 0; i < count; ++i) {
    const LineImage& li = lines[i];
    if (li.direction != 0 || li.bits == nullptr) continue;
    FrontLine f;
    f.width = li.right - li.left + 1;
    f.height = li.bottom - li.top + 1;
    f.bits.assign(li.bits, li.bits + static_cast<size_t>((f.width + 7) / 8) * f.height);
    // Line images are in the card image's pixels when the card is upright at
    // full scale; the drawn line is the one whose ink lies inside.
    for (const TruthLine& t : card.lines)
      if (!t.vertical && t.ink.y >= li.top - 2 && t.ink.y + t.ink.height - 1 <= li.bottom + 2 &&
          t.ink.x >= li.left - 2 && t.ink.x + t.ink.width - 1 <= li.right + 2)
        f.text = t.text;
    out.push_back(std::move(f));
  }
  Card_FreeLineImages(&lines, count);
  return out;
}

}  // namespace cardtest
