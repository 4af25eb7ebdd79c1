// The cell grid of a ruled table: rule bands across and down make grid rows
// and columns; neighbouring grid cells without a rule between them form one
// merged cell. Edges without a rule (open tables) count as boundaries.
#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace zoner {

// One merged cell: grid rows r0..r1 and columns c0..c1.
struct GridCell {
  int r0, c0, r1, c1;
};

// One boundary of the grid: the rule band, or an edge without a rule.
struct Boundary {
  int from, to;   // rows or columns of the rule (the edge position when none)
  bool ruled;
};

struct Grid {
  std::vector<Boundary> rows;     // horizontal boundaries, top to bottom
  std::vector<Boundary> columns;  // vertical boundaries, left to right
  std::vector<GridCell> cells;    // each merged cell once, row-major by origin
  cv::Mat rules;                  // 255 on the pixels of the grid's rules
  int RowCount() const { return static_cast<int>(rows.size()) - 1; }
  int ColumnCount() const { return static_cast<int>(columns.size()) - 1; }
  // Whether a rule covers the boundary between grid positions, measured
  // along [from, to] of the other direction.
  bool RuledAcross(int boundary, int from, int to) const;  // horizontal rule
  bool RuledDown(int boundary, int from, int to) const;    // vertical rule
  cv::Mat horizontal, vertical;
};

// The grid of a table image (8-bit, 255 = ink); none when it has no rules.
std::optional<Grid> FindGrid(const cv::Mat& ink);

}  // namespace zoner
