#include "ColumnBlocks.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

namespace {

LatinColumnBlock Block(int left, int right, int height) {
  return LatinColumnBlock{0, static_cast<int16_t>(height - 1), static_cast<int16_t>(left), static_cast<int16_t>(right)};
}

// The least-inked column from `from` rightwards while the count is nonzero and
// the column is below `to`; *empty tells whether an empty column ended the walk.
int LeastInked(const std::vector<uint16_t>& counts, int from, int to, bool* empty) {
  int best = from;
  int c = from;
  for (; counts[c] != 0 && c < to; ++c)
    if (counts[c] < counts[best]) best = c;
  *empty = counts[c] == 0 && c < to;
  if (*empty) best = c;
  return best;
}

}  // namespace

int Latin_BlockInkHeight(const uint8_t* bits, int16_t bytesPerRow, const LatinColumnBlock* block) {
  static constexpr uint8_t kLeftMasks[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  static constexpr uint8_t kRightMasks[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
  if (bits == nullptr || block == nullptr || block->right < block->left) return 0;
  const int a = block->left >> 3, b = block->right >> 3;
  auto rowInk = [&](int y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * bytesPerRow;
    for (int i = a; i <= b; ++i) {
      uint8_t v = row[i];
      if (i == a) v &= kLeftMasks[block->left & 7];
      if (i == b) v &= kRightMasks[block->right & 7];
      if (v != 0) return true;
    }
    return false;
  };
  int first = block->top;
  while (first <= block->bottom && !rowInk(first)) ++first;
  if (first > block->bottom) return 0;
  int last = block->bottom;
  while (!rowInk(last)) --last;
  return last - first + 1;
}

std::vector<LatinColumnBlock> Latin_SplitLineIntoBlocks(const uint8_t* bits, int16_t width, int16_t height) {
  if (bits == nullptr || width <= 0 || height <= 0) return {};
  const int stride = (width + 7) / 8;
  // One extra zero entry ends the walks of step 5 at the last column.
  std::vector<uint16_t> columns(static_cast<size_t>(stride) * 8 + 1, 0);
  int r0 = -1, r1 = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * stride;
    int rowCount = 0;
    for (int i = 0; i < stride; ++i) {
      if (row[i] == 0) continue;
      rowCount += std::popcount(row[i]);
      for (int k = 0; k < 8; ++k)
        if (row[i] & (0x80 >> k)) ++columns[i * 8 + k];
    }
    if (rowCount > 0) {
      if (r0 < 0) r0 = y;
      r1 = y;
    }
  }
  // Padding bits past the width are not columns of the line.
  std::fill(columns.begin() + width, columns.end(), uint16_t{0});
  const int inkHeight = r0 < 0 ? 0 : r1 - r0 + 1;
  const int minGap = std::max(20, inkHeight / 5);

  std::vector<LatinColumnBlock> blocks;
  int start = 0;  // first column of the next block
  int runStart = -1;
  for (int x = 0; x < width; ++x) {
    if (columns[x] == 0) {
      if (runStart < 0) runStart = x;
      continue;
    }
    if (runStart >= 0 && x - runStart > minGap) {
      if (runStart > 0) blocks.push_back(Block(start, runStart, height));
      start = x;
    }
    runStart = -1;
  }
  blocks.push_back(Block(start, runStart >= 0 ? runStart : width - 1, height));

  // Narrow marks join their left neighbour, or the first block its right one.
  for (size_t i = 0; i < blocks.size();) {
    const LatinColumnBlock& b = blocks[i];
    const int w = b.right - b.left;
    const bool hasPrev = i > 0, hasNext = i + 1 < blocks.size();
    if (w < inkHeight) {
      const int ink = Latin_BlockInkHeight(bits, static_cast<int16_t>(stride), &b);
      if (ink < 2 * w && ink < inkHeight / 2 && (hasPrev || hasNext)) {
        if (hasPrev)
          blocks[i - 1].right = b.right;
        else
          blocks[i + 1].left = b.left;
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    ++i;
  }

  // Over-wide blocks are cut at their emptiest column near the start; the
  // cut-off part is looked at next.
  for (size_t i = 0; i < blocks.size(); ++i) {
    const int left = blocks[i].left, right = blocks[i].right;
    if (right - left + 1 <= 603) continue;
    bool empty = false;
    int m = LeastInked(columns, std::min(left + 500, left + (right - left) / 2), left + 600, &empty);
    if (!empty) m = LeastInked(columns, left + 100, left + 500, &empty);
    blocks[i].right = static_cast<int16_t>(m - 1);
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, Block(m + 1, right, height));
  }
  return blocks;
}
