// Solid dark surround of a page (see Surround.h).
#include "Surround.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace blockcut {
namespace {

// Ink is counted in a grid of square cells, nearly full cells are flooded into components, and
// those that qualify as surround are wiped from a copy of the page. The input bits stay unchanged.
// An empty result means there is nothing to replace: the grid is under three cells one way, or no
// component qualified. Cells are handled as whole bytes, so kSurroundCell has to be a multiple of
// 8.
constexpr int kCellBytes = kSurroundCell / 8;
// A cell this full of ink is solid: a stroke of a letter, even a bold
// heading's, is thinner than a cell and cannot fill one.
constexpr double kSolid = 0.9;

}  // namespace

std::vector<uint8_t> WithoutSurround(const uint8_t* bits, int width, int height) {
  const int stride = (width + 7) / 8;
  const int cw = (stride + kCellBytes - 1) / kCellBytes;
  const int ch = (height + kSurroundCell - 1) / kSurroundCell;
  if (cw < 3 || ch < 3) return {};
  std::vector<int> ink(static_cast<size_t>(cw) * ch, 0);
  const uint8_t tail = width % 8 ? static_cast<uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * stride;
    int* cells = ink.data() + static_cast<size_t>(y / kSurroundCell) * cw;
    for (int b = 0; b < stride; ++b) {
      // Padding bits past the width are masked, or they could make a cell at the right edge look
      // fuller than it is.
      const uint8_t v = b + 1 == stride ? row[b] & tail : row[b];
      if (v) cells[b / kCellBytes] += std::popcount(v);
    }
  }
  std::vector<uint8_t> solid(ink.size(), 0);
  for (int cy = 0; cy < ch; ++cy)
    for (int cx = 0; cx < cw; ++cx) {
      // Cells at the right and bottom may be cut by the page, so they are judged by the area they
      // really have: one with 200 pixels needs 180 inked.
      const int pw = std::min(kSurroundCell, width - cx * kSurroundCell);
      const int ph = std::min(kSurroundCell, height - cy * kSurroundCell);
      solid[static_cast<size_t>(cy) * cw + cx] = ink[static_cast<size_t>(cy) * cw + cx] >= kSolid * pw * ph;
    }

  // Components of solid cells; those touching the border or spanning three
  // quarters of the page both ways are the surround.
  std::vector<int> label(solid.size(), -1);
  std::vector<uint8_t> surround(solid.size(), 0);
  std::vector<int> stack, members;
  bool any = false;
  for (size_t start = 0; start < solid.size(); ++start) {
    if (!solid[start] || label[start] >= 0) continue;
    int x0 = cw, y0 = ch, x1 = -1, y1 = -1;
    members.clear();
    stack.assign(1, static_cast<int>(start));
    // Cells are labelled when pushed, not when popped, so none enters the stack twice.
    label[start] = static_cast<int>(start);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      members.push_back(i);
      const int cx = i % cw, cy = i / cw;
      x0 = std::min(x0, cx);
      x1 = std::max(x1, cx);
      y0 = std::min(y0, cy);
      y1 = std::max(y1, cy);
      // Only side neighbours connect; solid cells that meet at a corner stay apart.
      const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= cw || n[1] >= ch) continue;
        const int j = n[1] * cw + n[0];
        if (solid[j] && label[j] < 0) {
          label[j] = static_cast<int>(start);
          stack.push_back(j);
        }
      }
    }
    const bool border = x0 == 0 || y0 == 0 || x1 == cw - 1 || y1 == ch - 1;
    // In a grid 10 cells wide, 8 columns are enough (32 >= 30) and 7 are not (28 < 30).
    const bool frame = (x1 - x0 + 1) * 4 >= cw * 3 && (y1 - y0 + 1) * 4 >= ch * 3;
    if (!border && !frame) continue;
    for (int i : members) surround[i] = 1;
    any = true;
  }
  if (!any) return {};

  // The cells along the surround hold its ragged edge: cleared too.
  std::vector<uint8_t> clear = surround;
  for (int cy = 0; cy < ch; ++cy)
    for (int cx = 0; cx < cw; ++cx) {
      // The test reads surround while the marks go to clear, so the growth stops after one cell
      // instead of spreading across the page.
      if (!surround[static_cast<size_t>(cy) * cw + cx]) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = cx + dx, ny = cy + dy;
          if (nx >= 0 && ny >= 0 && nx < cw && ny < ch) clear[static_cast<size_t>(ny) * cw + nx] = 1;
        }
    }
  std::vector<uint8_t> out(bits, bits + static_cast<size_t>(stride) * height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.data() + static_cast<size_t>(y) * stride;
    const uint8_t* cells = clear.data() + static_cast<size_t>(y / kSurroundCell) * cw;
    // The last cell of a row may have fewer bytes than a full one; the shorter length keeps the
    // wipe out of the next row.
    for (int cx = 0; cx < cw; ++cx)
      if (cells[cx])
        std::memset(row + cx * kCellBytes, 0, std::min(kCellBytes, stride - cx * kCellBytes));
  }
  return out;
}

}  // namespace blockcut
