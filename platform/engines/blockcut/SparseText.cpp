// Text blocks of a sparse page (see SparseText.h).
#include "SparseText.h"

#include <algorithm>
#include <bit>

#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

// Rows with ink are merged into bands, bands of a plausible text size are kept as lines, and
// neighbouring lines of similar height are grouped into blocks. Bands come out top down, so a line
// is compared only with the last line of the newest group. The result is empty when no band passes
// as a line.
struct Band {
  int top, bottom, left, right;
  long ink;
  int Height() const { return bottom - top + 1; }
};

}  // namespace

std::vector<Block> SparseTextBlocks(const uint8_t* bits, int width, int height, int dpi) {
  const int stride = (width + 7) / 8;
  const uint8_t tail = width % 8 ? static_cast<uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
  auto byteAt = [&](int y, int b) {
    const uint8_t v = bits[static_cast<size_t>(y) * stride + b];
    return b + 1 == stride ? static_cast<uint8_t>(v & tail) : v;
  };
  // Rows with ink, joined across gaps of a row or two (thin strokes).
  std::vector<Band> bands;
  int blankRun = 0;
  for (int y = 0; y < height; ++y) {
    int left = stride, right = -1;
    long ink = 0;
    for (int b = 0; b < stride; ++b)
      if (const uint8_t v = byteAt(y, b)) {
        ink += std::popcount(v);
        left = std::min(left, b);
        right = b;
      }
    if (ink == 0) {
      ++blankRun;
      continue;
    }
    if (!bands.empty() && blankRun <= 2) {
      Band& b = bands.back();
      b.bottom = y;
      // Sides are known only to the byte, so a right edge may lie in the padding until the blocks
      // are clipped to the width.
      b.left = std::min(b.left, left * 8);
      b.right = std::max(b.right, right * 8 + 7);
      b.ink += ink;
    } else {
      bands.push_back({y, y, left * 8, right * 8 + 7, ink});
    }
    blankRun = 0;
  }
  // Lines of text: from a small print size to an inch high, inked enough.
  std::vector<Band> lines;
  // At 300 dpi heights of 7 to 300 rows pass, and a band 20 rows high needs at least 200 ink
  // pixels.
  for (const Band& b : bands)
    if (b.Height() >= dpi / 40 && b.Height() <= dpi && b.ink >= long(b.Height()) * b.Height() / 2)
      lines.push_back(b);
  std::vector<Block> blocks;
  if (lines.empty()) return blocks;
  std::vector<int> heights;
  for (const Band& l : lines) heights.push_back(l.Height());
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  const int body = heights[heights.size() / 2];

  // For heights 20 and 25 the distance must be below 30, and 125 < 140 accepts the sizes; 20 and
  // 28 fail at 140 < 140.
  auto close = [](const Band& a, const Band& b) {
    const int h = std::max(a.Height(), b.Height()), lo = std::min(a.Height(), b.Height());
    return b.top - a.bottom < h * 6 / 5 && h * 5 < lo * 7 && b.left <= a.right && a.left <= b.right;
  };
  std::vector<std::vector<Band>> groups;
  for (const Band& l : lines) {
    if (!groups.empty() && close(groups.back().back(), l))
      groups.back().push_back(l);
    else
      groups.push_back({l});
  }
  for (const auto& g : groups) {
    Block b{g.front().left, g.front().top, g.front().right, g.back().bottom, kBlockText};
    for (const Band& l : g) b.Unite({l.left, l.top, std::min(l.right, width - 1), l.bottom, kBlockText});
    b.right = std::min(b.right, width - 1);
    // With a median height of 20, a line standing alone is a heading from 26 rows up. The only
    // line of a page is its own median and stays text.
    if (g.size() == 1 && g.front().Height() * 10 >= body * 13) b.type = kBlockHeading;
    blocks.push_back(b);
  }
  return blocks;
}

}  // namespace blockcut
