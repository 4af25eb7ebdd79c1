// Cell grid of a ruled table (see TableGrid.h).
#include "TableGrid.h"

#include <algorithm>
#include <numeric>
#include <opencv2/imgproc.hpp>

#include "RulingLines.h"

namespace zoner {
namespace {

// Part of [from, to] along which a rule band (widened by a pixel) carries ink.
double Coverage(const cv::Mat& mask, const Boundary& b, int from, int to, bool horizontalRule) {
  if (!b.ruled || to < from) return 0;
  const int n = horizontalRule ? mask.cols : mask.rows;
  const int across = horizontalRule ? mask.rows : mask.cols;
  from = std::max(from, 0);
  to = std::min(to, n - 1);
  if (to < from) return 0;
  const int b0 = std::max(b.from - 1, 0), b1 = std::min(b.to + 1, across - 1);
  int covered = 0;
  for (int i = from; i <= to; ++i) {
    bool ink = false;
    for (int k = b0; k <= b1 && !ink; ++k)
      ink = horizontalRule ? mask.at<uint8_t>(k, i) != 0 : mask.at<uint8_t>(i, k) != 0;
    covered += ink;
  }
  return double(covered) / (to - from + 1);
}

// A rule band joins a rule of the other direction somewhere along it.
bool Joined(const rules::Band& band, const std::vector<rules::Band>& others, const cv::Mat& mask,
            bool horizontalBand) {
  for (const rules::Band& o : others) {
    const int from = std::max(o.from - 3, 0);
    const int to = std::min(o.to + 3, (horizontalBand ? mask.cols : mask.rows) - 1);
    cv::Rect r = horizontalBand ? cv::Rect(from, band.from, to - from + 1, band.Width())
                                : cv::Rect(band.from, from, band.Width(), to - from + 1);
    if (cv::countNonZero(mask(r)) > 0) return true;
  }
  return false;
}

// Boundaries from rule bands, with an edge added where ink lies beyond the
// outermost rule (a table open on that side).
std::vector<Boundary> Boundaries(const std::vector<rules::Band>& bands, const cv::Mat& text,
                                 bool rows) {
  const int n = rows ? text.rows : text.cols;
  std::vector<Boundary> out;
  auto inkBetween = [&](int from, int to) {
    if (to < from) return false;
    const cv::Rect r = rows ? cv::Rect(0, from, text.cols, to - from + 1)
                            : cv::Rect(from, 0, to - from + 1, text.rows);
    return cv::countNonZero(text(r)) >= 10;
  };
  if (bands.empty() || inkBetween(0, bands.front().from - 1)) out.push_back({-1, -1, false});
  for (const rules::Band& b : bands) out.push_back({b.from, b.to, true});
  if (bands.empty() || inkBetween(bands.back().to + 1, n - 1)) out.push_back({n, n, false});
  // Slivers between double rules are no grid rows.
  std::vector<Boundary> merged;
  for (const Boundary& b : out) {
    if (!merged.empty() && b.from - merged.back().to - 1 < 4) {
      merged.back().to = std::max(merged.back().to, b.to);
      merged.back().ruled = merged.back().ruled || b.ruled;
    } else {
      merged.push_back(b);
    }
  }
  return merged;
}

// Height of the letters on a table image: the upper quartile of the heights
// of the connected pieces of ink that are neither specks nor the grid itself
// (a CJK glyph falls apart into pieces lower than itself); 0 when there are
// none.
int TextHeight(const cv::Mat& ink) {
  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  std::vector<int> heights;
  for (int i = 1; i < n; ++i) {
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (h >= 4 && h * 2 < ink.rows && w * 2 < ink.cols) heights.push_back(h);
  }
  if (heights.empty()) return 0;
  const auto quartile = heights.begin() + heights.size() * 3 / 4;
  std::nth_element(heights.begin(), quartile, heights.end());
  return *quartile;
}

struct UnionFind {
  std::vector<int> parent;
  explicit UnionFind(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int i) { return parent[i] == i ? i : parent[i] = Find(parent[i]); }
  bool Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    parent[std::max(a, b)] = std::min(a, b);
    return true;
  }
};

}  // namespace

bool Grid::RuledAcross(int boundary, int from, int to) const {
  return Coverage(horizontal, rows[boundary], from, to, true) >= 0.5;
}

bool Grid::RuledDown(int boundary, int from, int to) const {
  return Coverage(vertical, columns[boundary], from, to, false) >= 0.5;
}

std::optional<Grid> FindGrid(const cv::Mat& ink) {
  if (ink.rows < 8 || ink.cols < 8) return std::nullopt;
  // Rules are long against the text: at least twice the height of the
  // table's letters, so that no stroke of a glyph, however bold, passes.
  const int minLength =
      std::max(std::min(50, std::max(15, std::min(ink.cols, ink.rows) / 4)), 2 * TextHeight(ink));
  rules::LineMasks masks = rules::FindRulingLines(ink, minLength);
  std::vector<rules::Band> across = rules::RuleBands(masks.horizontal, false, minLength, 2);
  std::vector<rules::Band> down = rules::RuleBands(masks.vertical, true, minLength, 2);
  // Underlines and strokes of text meet no rule of the other direction; a
  // table ruled one way only keeps its rules that run most of its size.
  auto keep = [&](std::vector<rules::Band>& bands, const std::vector<rules::Band>& others,
                  const cv::Mat& mask, bool horizontalBand) {
    std::vector<rules::Band> kept;
    const int length = horizontalBand ? mask.cols : mask.rows;
    for (const rules::Band& b : bands) {
      const cv::Rect r = horizontalBand ? cv::Rect(0, b.from, mask.cols, b.Width())
                                        : cv::Rect(b.from, 0, b.Width(), mask.rows);
      const bool ok = others.empty() ? cv::countNonZero(mask(r)) / b.Width() >= length / 2
                                     : Joined(b, others, mask, horizontalBand);
      if (ok) kept.push_back(b);
    }
    bands = std::move(kept);
  };
  const std::vector<rules::Band> acrossAll = across;
  keep(across, down, masks.horizontal, true);
  keep(down, acrossAll, masks.vertical, false);
  if (across.empty() && down.empty()) return std::nullopt;

  Grid g;
  g.horizontal = masks.horizontal;
  g.vertical = masks.vertical;
  cv::Mat lines, text;
  cv::bitwise_or(masks.horizontal, masks.vertical, lines);
  cv::subtract(ink, lines, text);
  // The rules are the pixels of the bands that make the grid, with a pixel
  // of ragged edge on either side; long strokes of the text in the cells
  // are not rules.
  g.rules = cv::Mat::zeros(ink.size(), CV_8UC1);
  cv::Mat h, v;
  cv::dilate(masks.horizontal, h, cv::getStructuringElement(cv::MORPH_RECT, {1, 3}));
  cv::dilate(masks.vertical, v, cv::getStructuringElement(cv::MORPH_RECT, {3, 1}));
  cv::bitwise_and(h, ink, h);
  cv::bitwise_and(v, ink, v);
  for (const rules::Band& b : across) {
    const cv::Range r(std::max(b.from - 1, 0), std::min(b.to + 2, ink.rows));
    cv::bitwise_or(g.rules.rowRange(r), h.rowRange(r), g.rules.rowRange(r));
  }
  for (const rules::Band& b : down) {
    const cv::Range c(std::max(b.from - 1, 0), std::min(b.to + 2, ink.cols));
    cv::bitwise_or(g.rules.colRange(c), v.colRange(c), g.rules.colRange(c));
  }
  g.rows = Boundaries(across, text, true);
  g.columns = Boundaries(down, text, false);
  const int R = g.RowCount(), C = g.ColumnCount();
  if (R < 1 || C < 1) return std::nullopt;

  auto top = [&](int r) { return g.rows[r].to + 1; };
  auto bottom = [&](int r) { return g.rows[r + 1].from - 1; };
  auto left = [&](int c) { return g.columns[c].to + 1; };
  auto right = [&](int c) { return g.columns[c + 1].from - 1; };

  UnionFind uf(R * C);
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      if (c + 1 < C && !g.RuledDown(c + 1, top(r), bottom(r))) uf.Join(r * C + c, r * C + c + 1);
      if (r + 1 < R && !g.RuledAcross(r + 1, left(c), right(c))) uf.Join(r * C + c, (r + 1) * C + c);
    }
  // Merged cells are rectangles: a group that is not takes in every grid
  // cell of its bounding span.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<GridCell> span(R * C, GridCell{R, C, -1, -1});
    for (int i = 0; i < R * C; ++i) {
      GridCell& s = span[uf.Find(i)];
      s.r0 = std::min(s.r0, i / C);
      s.c0 = std::min(s.c0, i % C);
      s.r1 = std::max(s.r1, i / C);
      s.c1 = std::max(s.c1, i % C);
    }
    for (int i = 0; i < R * C; ++i) {
      if (uf.Find(i) != i) continue;
      const GridCell& s = span[i];
      for (int r = s.r0; r <= s.r1; ++r)
        for (int c = s.c0; c <= s.c1; ++c) changed |= uf.Join(i, r * C + c);
    }
  }
  for (int i = 0; i < R * C; ++i) {
    if (uf.Find(i) != i) continue;
    GridCell cell{i / C, i % C, i / C, i % C};
    for (int j = i; j < R * C; ++j)
      if (uf.Find(j) == i) {
        cell.r1 = std::max(cell.r1, j / C);
        cell.c1 = std::max(cell.c1, j % C);
      }
    g.cells.push_back(cell);
  }
  return g;
}

}  // namespace zoner
