// Reading order by recursive cuts (see ReadingOrder.h).
#include "ReadingOrder.h"

#include <algorithm>

#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

// The extent of a block across (`alongX`: its x range) or down the page.
int From(const Block& b, bool alongX) { return alongX ? b.left : b.top; }
int To(const Block& b, bool alongX) { return alongX ? b.right : b.bottom; }

// Groups of blocks separated by blank gaps along x (`alongX`) or y, in order
// of position (reversed: from the right or the bottom). One group when there
// is no gap.
std::vector<std::vector<Block>> Split(const std::vector<Block>& blocks, bool alongX,
                                      bool reversed = false) {
  std::vector<Block> sorted = blocks;
  std::sort(sorted.begin(), sorted.end(), [alongX](const Block& a, const Block& b) {
    return From(a, alongX) < From(b, alongX);
  });
  std::vector<std::vector<Block>> groups;
  int reach = 0;
  for (const Block& b : sorted) {
    if (groups.empty() || From(b, alongX) > reach) {
      groups.emplace_back();
      reach = To(b, alongX);
    } else {
      reach = std::max(reach, To(b, alongX));
    }
    groups.back().push_back(b);
  }
  if (reversed) std::reverse(groups.begin(), groups.end());
  return groups;
}

// Tiers of a group that has no column gap: its bands (cut at every gap
// across the columns) are joined while the joined blocks still fall into
// columns; a band that spans the columns ends the tier and is a tier of its
// own.
std::vector<std::vector<Block>> Tiers(const std::vector<std::vector<Block>>& bands,
                                      bool columnsAlongX, bool columnsReversed) {
  std::vector<std::vector<Block>> tiers;
  for (const auto& band : bands) {
    if (!tiers.empty()) {
      std::vector<Block> joined = tiers.back();
      joined.insert(joined.end(), band.begin(), band.end());
      if (Split(joined, columnsAlongX, columnsReversed).size() > 1) {
        tiers.back() = std::move(joined);
        continue;
      }
    }
    tiers.push_back(band);
  }
  return tiers;
}

void Order(const std::vector<Block>& blocks, std::vector<Block>& out) {
  if (blocks.size() <= 1) {
    out.insert(out.end(), blocks.begin(), blocks.end());
    return;
  }
  const bool vertical = VerticalWriting(blocks);
  // Columns of horizontal writing (left to right), tiers of vertical
  // writing (top to bottom).
  const bool primaryAlongX = !vertical;
  std::vector<std::vector<Block>> groups = Split(blocks, primaryAlongX);
  if (groups.size() == 1) {
    // A block spans the columns (or tiers): cut the other way, bands of
    // horizontal writing top to bottom, columns of vertical writing right
    // to left, and join the bands into tiers that read column by column.
    const std::vector<std::vector<Block>> bands = Split(blocks, !primaryAlongX, vertical);
    groups = bands.size() > 1 ? Tiers(bands, primaryAlongX, false) : bands;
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

bool VerticalWriting(const std::vector<Block>& blocks) {
  long vertical = 0, horizontal = 0;
  for (const Block& b : blocks) {
    if (b.type == kBlockVerticalText) vertical += b.Area();
    if (b.type == kBlockText || b.type == kBlockHeading) horizontal += b.Area();
  }
  return vertical > horizontal;
}

void SortReadingOrder(std::vector<Block>& blocks) {
  std::vector<Block> out;
  out.reserve(blocks.size());
  Order(blocks, out);
  blocks = std::move(out);
}

}  // namespace blockcut
