// Gutter of a two-page spread (see Gutter.h).
#include "Gutter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

bool IsText(const Block& b) {
  return b.type == kBlockText || b.type == kBlockHeading || b.type == kBlockVerticalText;
}

}  // namespace

ColumnInk InkPerColumn(const uint8_t* bits, int width, const Block& area, int longRun) {
  const size_t stride = static_cast<size_t>((width + 7) / 8);
  const int w = area.Width();
  ColumnInk ink{std::vector<int>(w, 0), std::vector<int>(w, 0)};
  std::vector<int> runStart(w, 0);
  const auto endRun = [&](int i, int length) { (length >= longRun ? ink.inLongRuns : ink.text)[i] += length; };
  // Runs change only where a pixel differs from the one above it: the rows
  // are compared a byte at a time, eight bytes at a time where they agree.
  const int firstByte = area.left >> 3, lastByte = area.right >> 3;
  const auto inArea = [&](int b) {
    uint8_t mask = 0xFF;
    if (b == firstByte) mask &= static_cast<uint8_t>(0xFF >> (area.left & 7));
    if (b == lastByte) mask &= static_cast<uint8_t>(0xFF << (7 - (area.right & 7)));
    return mask;
  };
  const std::vector<uint8_t> paper(stride, 0);
  const uint8_t* above = paper.data();
  for (int y = area.top; y <= area.bottom + 1; ++y) {
    const uint8_t* row = y <= area.bottom ? bits + stride * y : paper.data();
    for (int b = firstByte; b <= lastByte; ++b) {
      if (b + 8 <= lastByte && std::memcmp(row + b, above + b, 8) == 0) {
        b += 7;
        continue;
      }
      const uint8_t mask = inArea(b);
      const uint8_t now = row[b] & mask, before = above[b] & mask;
      if (now == before) continue;
      for (uint8_t started = now & ~before; started != 0; started &= static_cast<uint8_t>(started - 1))
        runStart[b * 8 + (7 - std::countr_zero(started)) - area.left] = y;
      for (uint8_t ended = before & ~now; ended != 0; ended &= static_cast<uint8_t>(ended - 1)) {
        const int i = b * 8 + (7 - std::countr_zero(ended)) - area.left;
        endRun(i, y - runStart[i]);
      }
    }
    above = row;
  }
  return ink;
}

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
  const ColumnInk ink = InkPerColumn(bits, width, area, dpi / 3);
  const std::vector<int>& textInk = ink.text;
  const std::vector<int>& longInk = ink.inLongRuns;
  const int w = area.Width();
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
