// The lines around each line: up to four per direction, or the single
// nearest one.
#include <algorithm>
#include <new>
#include <vector>

#include "bizcardx/Card50.h"
#include "fields/Scoring.h"

namespace {

enum Direction { kLeft, kRight, kAbove, kBelow };
// Means that no line was measured, and also caps distances so that they fit the int16_t table.
constexpr int kFar = 9999;

struct Gaps {
  int left, right, above, below;
};
// A gap is positive when b lies clear of a on that side and negative when they overlap: a.left =
// 100 and b.right = 80 give left = 20.
Gaps GapsTo(const CardBox& a, const CardBox& b) {
  return {a.left - b.right, b.left - a.right, a.top - b.bottom, b.top - a.bottom};
}

}  // namespace

int32_t Field_FindNeighbours(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const int n = ctx->lineCount;
  std::vector<int16_t> distance;  // four per line
  try {
    distance.resize(static_cast<size_t>(4 * n));
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  const int T = ctx->typicalHeight;
  for (int a = 0; a < n; ++a) {
    FieldLine& la = ctx->lines[static_cast<size_t>(a)];
    const int w = la.box.right - la.box.left;
    const int h = la.box.bottom - la.box.top;
    std::fill(distance.begin(), distance.end(), kFar);
    int smallest[4] = {kFar, kFar, kFar, kFar};
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      const Gaps g = GapsTo(la.box, ctx->lines[static_cast<size_t>(b)].box);
      int dir = -1, d = 0;
      // The first four tests want a clear gap and at least 4 units of shared extent across it. The
      // last four take boxes that run into each other, when b sticks out past one edge and ends
      // inside a: with a from 100 to 200 and b from 60 to 110, left is -10 and right is -140, so b
      // counts as left at distance 1.
      if (g.left >= 1 && g.above <= -4 && g.below <= -4) dir = kLeft, d = g.left;
      else if (g.right >= 1 && g.above <= -4 && g.below <= -4) dir = kRight, d = g.right;
      else if (g.above >= 1 && g.left <= -4 && g.right <= -4) dir = kAbove, d = g.above;
      else if (g.below >= 1 && g.left <= -4 && g.right <= -4) dir = kBelow, d = g.below;
      else if (-w < g.left && g.left < 1 && g.right < -w && g.above < -3 && g.below < -3) dir = kLeft, d = 1;
      else if (-w < g.right && g.right < 1 && g.left < -w && g.above < -3 && g.below < -3) dir = kRight, d = 1;
      else if (-h < g.above && g.above < 1 && g.below < -h && g.left < -3 && g.right < -3) dir = kAbove, d = 1;
      else if (-h < g.below && g.below < 1 && g.above < -h && g.left < -3 && g.right < -3) dir = kBelow, d = 1;
      if (dir < 0) continue;
      distance[static_cast<size_t>(4 * b + dir)] = static_cast<int16_t>(std::min(d, kFar));
      // Horizontal and vertical lines both count here, while the second pass keeps only those
      // matching la.vertical, so a nearer line of the other kind can shut out farther ones.
      smallest[dir] = std::min(smallest[dir], d);
    }
    // With T = 20 a horizontal line reaches under 80 units sideways but under 30 up and down; a
    // vertical line has the two swapped.
    const int across = 4 * T, along = T + T / 2;
    const int limit[4] = {la.vertical ? along : across, la.vertical ? along : across,
                          la.vertical ? across : along, la.vertical ? across : along};
    for (int d = 0; d < 4; ++d) {
      std::fill(std::begin(la.neighbours[d]), std::end(la.neighbours[d]), -1);
      la.neighbourCount[d] = 0;
    }
    for (int b = 0; b < n; ++b) {
      if (b == a || ctx->lines[static_cast<size_t>(b)].vertical != la.vertical) continue;
      for (int d = 0; d < 4; ++d) {
        const int dist = distance[static_cast<size_t>(4 * b + d)];
        // Slots fill in line order, so neighbours[d][0] is the lowest index, not necessarily the
        // nearest line. With a smallest gap of 12 and T = 20, gaps from 22 on are refused.
        if (dist >= limit[d] || dist >= smallest[d] + T / 2 || la.neighbourCount[d] >= 4) continue;
        la.neighbours[d][la.neighbourCount[d]++] = static_cast<int16_t>(b);
        break;
      }
    }
  }
  return 0;
}

// Has no distance limit and accepts boxes that merely touch across the direction, so it can find
// lines that Field_FindNeighbours leaves out. The result is emptied first, so a bad line index
// also yields zero counts.
int32_t Field_FindNearestLines(NeighbourBlock* result, const FieldContext* ctx, int line) {
  if (result == nullptr) return kCardBadArgument;
  *result = NeighbourBlock{};
  if (!Field_ContextUsable(ctx) || line < 0 || line >= ctx->lineCount) return kCardBadArgument;
  const FieldLine& la = ctx->lines[static_cast<size_t>(line)];
  int best[4] = {kFar, kFar, kFar, kFar};
  for (int b = 0; b < ctx->lineCount; ++b) {
    const FieldLine& lb = ctx->lines[static_cast<size_t>(b)];
    if (b == line || lb.vertical != la.vertical) continue;
    const Gaps g = GapsTo(la.box, lb.box);
    const bool rows = g.above <= 0 && g.below <= 0;
    const bool columns = g.left <= 0 && g.right <= 0;
    int dir = -1, d = 0;
    if (g.left >= 1 && rows) dir = kLeft, d = g.left;
    else if (g.right >= 1 && rows) dir = kRight, d = g.right;
    else if (g.above >= 1 && columns) dir = kAbove, d = g.above;
    else if (g.below >= 1 && columns) dir = kBelow, d = g.below;
    else if (std::abs(g.left) < 4 && rows) dir = kLeft, d = 1;
    else if (std::abs(g.right) < 4 && rows) dir = kRight, d = 1;
    else if (std::abs(g.above) < 4 && columns) dir = kAbove, d = 1;
    else if (std::abs(g.below) < 4 && columns) dir = kBelow, d = 1;
    // On equal distances the earlier line stays.
    if (dir < 0 || d >= best[dir]) continue;
    best[dir] = d;
    result->lines[dir][0] = static_cast<int16_t>(b);
    result->count[dir] = 1;
  }
  return 0;
}
