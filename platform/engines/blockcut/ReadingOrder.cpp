// Reading order by recursive cuts (see ReadingOrder.h).
#include "ReadingOrder.h"

#include <algorithm>

#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

// Groups of blocks separated by blank gaps along x (`down`) or y; in order
// of position. One group when there is no gap.
std::vector<std::vector<Block>> Split(const std::vector<Block>& blocks, bool down) {
  std::vector<Block> sorted = blocks;
  std::sort(sorted.begin(), sorted.end(), [down](const Block& a, const Block& b) {
    return down ? a.left < b.left : a.top < b.top;
  });
  std::vector<std::vector<Block>> groups;
  int reach = 0;
  for (const Block& b : sorted) {
    const int from = down ? b.left : b.top, to = down ? b.right : b.bottom;
    if (groups.empty() || from > reach) {
      groups.emplace_back();
      reach = to;
    } else {
      reach = std::max(reach, to);
    }
    groups.back().push_back(b);
  }
  return groups;
}

bool Vertical(const std::vector<Block>& blocks) {
  long vertical = 0, horizontal = 0;
  for (const Block& b : blocks) {
    if (b.type == kBlockVerticalText) vertical += b.Area();
    if (b.type == kBlockText || b.type == kBlockHeading) horizontal += b.Area();
  }
  return vertical > horizontal;
}

void Order(const std::vector<Block>& blocks, std::vector<Block>& out) {
  if (blocks.size() <= 1) {
    out.insert(out.end(), blocks.begin(), blocks.end());
    return;
  }
  const bool vertical = Vertical(blocks);
  // Columns of horizontal writing, tiers of vertical writing.
  std::vector<std::vector<Block>> groups = Split(blocks, !vertical);
  if (groups.size() == 1) {
    // Bands of horizontal writing, columns (right to left) of vertical.
    groups = Split(blocks, vertical);
    if (vertical) std::reverse(groups.begin(), groups.end());
  }
  if (groups.size() == 1) {
    // Overlapping blocks: top to bottom, then by the writing direction.
    std::vector<Block> rest = blocks;
    std::sort(rest.begin(), rest.end(), [vertical](const Block& a, const Block& b) {
      if (a.top != b.top) return a.top < b.top;
      return vertical ? a.right > b.right : a.left < b.left;
    });
    out.insert(out.end(), rest.begin(), rest.end());
    return;
  }
  for (const auto& g : groups) Order(g, out);
}

}  // namespace

void SortReadingOrder(std::vector<Block>& blocks) {
  std::vector<Block> out;
  out.reserve(blocks.size());
  Order(blocks, out);
  blocks = std::move(out);
}

}  // namespace blockcut
