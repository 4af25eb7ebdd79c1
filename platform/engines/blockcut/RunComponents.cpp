// Run-based connected components (see RunComponents.h).
#include "RunComponents.h"

#include <algorithm>

#include "RulingLines.h"

namespace blockcut {
namespace {

// Runs of ink are collected row by row and joined in a union-find forest, then each tree becomes
// one component with a box and a number. The constructor does this work once; At only searches the
// finished runs of one row. A forest entry is a run's index in runs_, and a join hangs the larger
// root under the smaller, so a root is the first run of its component. Root shortens the path as
// it climbs, which keeps later lookups cheap.
int Root(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) {
    parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    i = parent[static_cast<size_t>(i)];
  }
  return i;
}

}  // namespace

RunComponents::RunComponents(const cv::Mat& mask) {
  CV_Assert(mask.type() == CV_8UC1);
  rowStarts_.reserve(static_cast<size_t>(mask.rows) + 1);
  std::vector<int> parent;
  for (int y = 0; y < mask.rows; ++y) {
    rowStarts_.push_back(runs_.size());
    const uint8_t* row = mask.ptr<uint8_t>(y);
    for (int x = rules::NextInk(row, 0, mask.cols, true); x < mask.cols; x = rules::NextInk(row, x, mask.cols, true)) {
      const int to = rules::NextInk(row, x, mask.cols, false) - 1;
      runs_.push_back({x, to, 0});
      parent.push_back(static_cast<int>(parent.size()));
      x = to + 1;
    }
    if (y == 0) continue;
    // Runs of the row above that touch a run of this one, diagonals too,
    // join it; the smaller run number stays the root.
    size_t above = rowStarts_[static_cast<size_t>(y) - 1];
    const size_t aboveEnd = rowStarts_[static_cast<size_t>(y)];
    for (size_t r = aboveEnd; r < runs_.size(); ++r) {
      while (above < aboveEnd && runs_[above].to < runs_[r].from - 1) ++above;
      // A run at 5..6 is touched by one above that ends at 4 or starts at 7. The scan uses its own
      // index because the same run above may also touch the next run of this row.
      for (size_t a = above; a < aboveEnd && runs_[a].from <= runs_[r].to + 1; ++a) {
        const int ra = Root(parent, static_cast<int>(a)), rr = Root(parent, static_cast<int>(r));
        if (ra != rr) parent[static_cast<size_t>(std::max(ra, rr))] = std::min(ra, rr);
      }
    }
  }
  // The closing offset lets the last row be read as rowStarts_[y] to rowStarts_[y + 1] like the
  // others.
  rowStarts_.push_back(runs_.size());
  // OpenCV labels 2 x 2 blocks of pixels, block rows top down and blocks
  // left to right, and numbers components by the first block that holds
  // their ink: a component's first run in a row pair gives that block.
  struct Part {
    long long firstBlock = -1;
    cv::Rect box;
  };
  std::vector<Part> parts(runs_.size());
  const long long blocksPerRow = mask.cols / 2 + 1;
  for (int y = 0; y < mask.rows; ++y)
    for (size_t r = rowStarts_[static_cast<size_t>(y)]; r < rowStarts_[static_cast<size_t>(y) + 1]; ++r) {
      Part& part = parts[static_cast<size_t>(Root(parent, static_cast<int>(r)))];
      const long long block = (y / 2) * blocksPerRow + runs_[r].from / 2;
      if (part.firstBlock < 0) {
        part.firstBlock = block;
        part.box = cv::Rect(runs_[r].from, y, runs_[r].to - runs_[r].from + 1, 1);
        continue;
      }
      // The second row of a pair can reach further left: 4..6 in row 0 gives block 2, and 1..4
      // joined to it from row 1 gives block 0.
      part.firstBlock = std::min(part.firstBlock, block);
      const int left = std::min(part.box.x, runs_[r].from);
      const int right = std::max(part.box.x + part.box.width - 1, runs_[r].to);
      part.box = cv::Rect(left, part.box.y, right - left + 1, y - part.box.y + 1);
    }
  std::vector<int> roots;
  for (size_t r = 0; r < runs_.size(); ++r)
    if (parts[r].firstBlock >= 0) roots.push_back(static_cast<int>(r));
  // No two roots tie, since ink pixels within one 2 x 2 block always touch and so share a
  // component.
  std::sort(roots.begin(), roots.end(), [&](int a, int b) {
    return parts[static_cast<size_t>(a)].firstBlock < parts[static_cast<size_t>(b)].firstBlock;
  });
  std::vector<int> number(runs_.size(), -1);
  for (int root : roots) {
    // Count() is the size of boxes_, so the number must be taken before the box is pushed.
    number[static_cast<size_t>(root)] = Count();
    boxes_.push_back(parts[static_cast<size_t>(root)].box);
  }
  for (size_t r = 0; r < runs_.size(); ++r)
    runs_[r].component = number[static_cast<size_t>(Root(parent, static_cast<int>(r)))];
}

int RunComponents::At(int x, int y) const {
  if (y < 0 || y + 1 >= static_cast<int>(rowStarts_.size())) return -1;
  const auto first = runs_.begin() + static_cast<long>(rowStarts_[static_cast<size_t>(y)]);
  const auto last = runs_.begin() + static_cast<long>(rowStarts_[static_cast<size_t>(y) + 1]);
  // The run before the first one starting right of x is the only candidate. With runs 2..4 and
  // 8..9, x = 6 steps back to 2..4 and fails the check on its end.
  const auto it = std::upper_bound(first, last, x, [](int v, const Run& r) { return v < r.from; });
  if (it == first) return -1;
  const Run& run = *(it - 1);
  return x <= run.to ? run.component : -1;
}

}  // namespace blockcut
