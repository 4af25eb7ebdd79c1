// Page segmentation (see Segment.h).
#include "Segment.h"

#include <algorithm>
#include <cstdlib>

#include "Gutter.h"
#include "PageLayout.h"
#include "ReadingOrder.h"
#include "SparseText.h"
#include "Surround.h"
#include "TableFinder.h"
#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

// Text kinds join with text kinds of the same direction, pictures with
// pictures; tables stay as found.
int JoinClass(int type) {
  switch (type) {
    case kBlockText:
    case kBlockHeading:
      return 0;
    case kBlockVerticalText:
      return 1;
    case kBlockPicture:
      return 2;
    default:
      return -1;
  }
}

// Pieces of one line of text or one column of vertical text: the layout
// analysis breaks a heading where its words or characters leave a gap.
// Single lines (columns), up to half an inch high (wide), over the same
// stretch, closer than half their height (a column: than its width).
bool OnePiece(const Block& a, const Block& b, int joinClass, int dpi) {
  if (joinClass > 1) return false;
  const bool column = joinClass == 1;
  const int aSize = column ? a.Width() : a.Height(), bSize = column ? b.Width() : b.Height();
  const int size = std::max(aSize, bSize);
  const int slack = std::max(8, size / 6);
  const int aFrom = column ? a.left : a.top, aTo = column ? a.right : a.bottom;
  const int bFrom = column ? b.left : b.top, bTo = column ? b.right : b.bottom;
  if (size > dpi / 2 || std::abs(aFrom - bFrom) > slack || std::abs(aTo - bTo) > slack) return false;
  const int gap = column ? std::max(a.top, b.top) - std::min(a.bottom, b.bottom) - 1
                         : std::max(a.left, b.left) - std::min(a.right, b.right) - 1;
  return gap < (column ? std::min(aSize, bSize) : std::min(aSize, bSize) / 2);
}

void JoinOverlapping(std::vector<Block>& blocks, int dpi) {
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < blocks.size() && !joined; ++i)
      for (size_t j = i + 1; j < blocks.size() && !joined; ++j) {
        const int ci = JoinClass(blocks[i].type), cj = JoinClass(blocks[j].type);
        if (ci < 0 || cj < 0) continue;
        const bool text = ci <= 1 && cj <= 1;
        if (ci == cj ? !blocks[i].Overlaps(blocks[j]) && !OnePiece(blocks[i], blocks[j], ci, dpi)
                     : !(text && blocks[i].Overlaps(blocks[j])))
          continue;
        // Text of both directions over one another takes the direction of
        // the larger; a heading joined with body text is body text.
        if (ci != cj) {
          if (blocks[j].Area() > blocks[i].Area()) blocks[i].type = blocks[j].type;
          if (blocks[i].type == kBlockHeading) blocks[i].type = kBlockText;
        } else if (blocks[i].type != blocks[j].type) {
          blocks[i].type = kBlockText;
        }
        blocks[i].Unite(blocks[j]);
        blocks.erase(blocks.begin() + static_cast<long>(j));
        joined = true;
      }
  }
}

void ClipToPage(Block& b, int width, int height) {
  b.left = std::max(b.left, 0);
  b.top = std::max(b.top, 0);
  b.right = std::min(b.right, width - 1);
  b.bottom = std::min(b.bottom, height - 1);
}

void ClipToPage(std::vector<Block>& blocks, int width, int height) {
  std::vector<Block> kept;
  for (Block b : blocks) {
    b.left = std::max(b.left, 0);
    b.top = std::max(b.top, 0);
    b.right = std::min(b.right, width - 1);
    b.bottom = std::min(b.bottom, height - 1);
    if (b.right >= b.left && b.bottom >= b.top) kept.push_back(b);
  }
  blocks = std::move(kept);
}

void ClearBox(uint8_t* bits, int width, const Block& b) {
  const size_t stride = static_cast<size_t>((width + 7) / 8);
  for (int y = b.top; y <= b.bottom; ++y) {
    uint8_t* row = bits + stride * y;
    for (int x = b.left; x <= b.right; ++x) row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
  }
}

}  // namespace

std::vector<Block> SegmentPage(const uint8_t* bits, int width, int height, int dpi,
                               bool fullLayout) {
  // A dark surround around the page is no content.
  std::vector<uint8_t> page = WithoutSurround(bits, width, height);
  if (!page.empty()) bits = page.data();
  std::vector<Block> blocks = FindRuledTables(bits, width, height, dpi);
  // The layout analysis sees the page without its tables.
  const uint8_t* analysed = bits;
  if (!blocks.empty()) {
    if (page.empty()) page.assign(bits, bits + static_cast<size_t>((width + 7) / 8) * height);
    for (const Block& t : blocks) ClearBox(page.data(), width, t);
    analysed = page.data();
  }
  std::vector<Block> found = AnalyseLayout(analysed, width, height, dpi);
  // A page of a few lines is too sparse for the layout analysis.
  // Its lines are looked for outside the pictures it found.
  if (std::none_of(found.begin(), found.end(), [](const Block& b) { return b.type != kBlockPicture; })) {
    std::vector<uint8_t> text;
    if (!found.empty()) {
      text.assign(analysed, analysed + static_cast<size_t>((width + 7) / 8) * height);
      for (Block picture : found) {
        ClipToPage(picture, width, height);
        ClearBox(text.data(), width, picture);
      }
    }
    const std::vector<Block> lines =
        SparseTextBlocks(text.empty() ? analysed : text.data(), width, height, dpi);
    found.insert(found.end(), lines.begin(), lines.end());
  }
  blocks.insert(blocks.end(), found.begin(), found.end());
  ClipToPage(blocks, width, height);
  JoinOverlapping(blocks, dpi);
  if (blocks.empty()) return blocks;
  // A two-page spread: each side on its own, the side read first first.
  const std::optional<Gutter> gutter = FindGutter(bits, width, height, dpi, blocks);
  std::vector<std::vector<Block>> sides = {blocks};
  if (gutter) sides = SidesOf(blocks, *gutter, VerticalWriting(blocks));
  std::vector<Block> out;
  for (std::vector<Block>& side : sides) {
    if (side.empty()) continue;
    if (fullLayout) {
      SortReadingOrder(side);
      out.insert(out.end(), side.begin(), side.end());
      continue;
    }
    // One block over all ink of the side.
    Block all = side.front();
    for (const Block& b : side) all.Unite(b);
    all.type = VerticalWriting(side) ? kBlockVerticalText : kBlockText;
    out.push_back(all);
  }
  return out;
}

}  // namespace blockcut
