// Gutter of a two-page spread (see Gutter.h).
#include "Gutter.h"

#include <algorithm>

#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

bool IsText(const Block& b) {
  return b.type == kBlockText || b.type == kBlockHeading || b.type == kBlockVerticalText;
}

}  // namespace

std::optional<Gutter> FindGutter(const uint8_t* bits, int width, int height, int dpi,
                                 const std::vector<Block>& blocks) {
  std::optional<Block> text;
  for (const Block& b : blocks)
    if (IsText(b)) {
      if (text)
        text->Unite(b);
      else
        text = b;
    }
  if (!text || text->Width() < dpi) return std::nullopt;
  const Block area{std::max(text->left, 0), std::max(text->top, 0), std::min(text->right, width - 1),
                   std::min(text->bottom, height - 1), kBlockText};
  // Ink per column of the text's area: text ink, and ink in long vertical
  // runs (the fold, a seam, a shadow, rules).
  const int longRun = dpi / 3;
  const size_t stride = static_cast<size_t>((width + 7) / 8);
  const int w = area.Width();
  std::vector<int> textInk(w, 0), longInk(w, 0), run(w, 0);
  const auto endRun = [&](int i) {
    (run[i] >= longRun ? longInk : textInk)[i] += run[i];
    run[i] = 0;
  };
  for (int y = area.top; y <= area.bottom; ++y) {
    const uint8_t* row = bits + stride * y;
    for (int x = area.left; x <= area.right; ++x) {
      const int i = x - area.left;
      if ((row[x >> 3] >> (7 - (x & 7))) & 1)
        ++run[i];
      else if (run[i] > 0)
        endRun(i);
    }
  }
  for (int i = 0; i < w; ++i) endRun(i);
  long total = 0;
  for (int v : textInk) total += v;
  if (total == 0) return std::nullopt;

  // Text-free bands of columns (a few specks allowed). The gutter is one
  // whose middle lies in the middle two fifths of the text, a third of an
  // inch wide (a sixth with a fold or seam in it), and twice as wide as any
  // other band (one and a half times with a seam): the gaps between columns
  // of one page are narrower.
  const int specks = area.Height() / 400 + 2;
  struct Band {
    int from, to;
    bool seam;
    int Width() const { return to - from + 1; }
  };
  std::vector<Band> bands;
  for (int i = 0; i < w;) {
    if (textInk[i] > specks) {
      ++i;
      continue;
    }
    Band band{i, i, longInk[i] * 2 >= area.Height()};
    while (band.to + 1 < w && textInk[band.to + 1] <= specks)
      band.seam |= longInk[++band.to] * 2 >= area.Height();
    bands.push_back(band);
    i = band.to + 1;
  }
  std::optional<Gutter> best;
  for (const Band& band : bands) {
    const int middle = (band.from + band.to) / 2;
    if (band.Width() < (band.seam ? dpi / 6 : dpi / 3) || middle * 10 < w * 3 || middle * 10 > w * 7) continue;
    const bool widest = std::all_of(bands.begin(), bands.end(), [&](const Band& other) {
      return &other == &band || other.Width() * (band.seam ? 3 : 4) <= band.Width() * 2;
    });
    if (widest) best = Gutter{area.left + band.from, area.left + band.to};
  }
  if (!best) return std::nullopt;
  // Both sides hold a good part of the text.
  long leftInk = 0;
  for (int i = 0; i < best->left - area.left; ++i) leftInk += textInk[i];
  if (leftInk * 5 < total || (total - leftInk) * 5 < total) return std::nullopt;
  for (const Block& b : blocks)
    if (!IsText(b) && b.left < best->left && b.right > best->right) return std::nullopt;
  return best;
}

std::vector<std::vector<Block>> SidesOf(const std::vector<Block>& blocks, const Gutter& gutter,
                                        bool vertical) {
  std::vector<Block> left, right;
  for (const Block& b : blocks) {
    if (b.left >= gutter.left && b.right <= gutter.right) continue;
    if (b.right <= gutter.right) {
      Block piece = b;
      piece.right = std::min(b.right, gutter.left);
      left.push_back(piece);
    } else if (b.left >= gutter.left) {
      Block piece = b;
      piece.left = std::max(b.left, gutter.right);
      right.push_back(piece);
    } else {
      // Across the band: a piece on each side.
      Block l = b, r = b;
      l.right = gutter.left;
      r.left = gutter.right;
      left.push_back(l);
      right.push_back(r);
    }
  }
  if (vertical) std::swap(left, right);
  return {left, right};
}

}  // namespace blockcut
