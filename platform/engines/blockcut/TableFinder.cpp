// Ruled tables on a page (see TableFinder.h).
#include "TableFinder.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "RulingLines.h"
#include "RunComponents.h"
#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

// Grids with six crossings or more on `ink`; boxes in `ink`'s pixels.
std::vector<cv::Rect> Grids(const cv::Mat& ink, int minLength, int minSide) {
  std::vector<cv::Rect> grids;
  const rules::LineMasks masks = rules::FindRulingLines(ink, minLength);
  if (cv::countNonZero(masks.horizontal) == 0 || cv::countNonZero(masks.vertical) == 0) return grids;

  const cv::Mat joint = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  cv::Mat h, v, crossings, grid;
  cv::dilate(masks.horizontal, h, joint);
  cv::dilate(masks.vertical, v, joint);
  cv::bitwise_and(h, v, crossings);
  cv::bitwise_or(h, v, grid);

  // The grids and their crossings are sparse: components from row runs.
  const RunComponents parts(grid), crossingParts(crossings);
  std::vector<int> crossingsOf(static_cast<size_t>(parts.Count()), 0);
  for (int i = 0; i < crossingParts.Count(); ++i) {
    const cv::Rect& c = crossingParts.Box(i);
    const int owner = parts.At(c.x, c.y);
    if (owner >= 0) ++crossingsOf[static_cast<size_t>(owner)];
  }
  for (int i = 0; i < parts.Count(); ++i) {
    const cv::Rect& box = parts.Box(i);
    if (crossingsOf[static_cast<size_t>(i)] >= 6 && box.width >= minSide && box.height >= minSide)
      grids.push_back(box);
  }
  return grids;
}

// Whether the rules of `ink` form a table: rule bands across and down that
// make at least 2 x 2 cells, with text (ink that is not rule) in cells of two
// rows and two columns at least. The strokes of a glyph, however long and
// bold, box in no text: a heading is no table.
bool HoldsTextInCells(const cv::Mat& ink, const rules::LineMasks& masks, int minLength) {
  const std::vector<rules::Band> across = rules::RuleBands(masks.horizontal, false, minLength, 2);
  const std::vector<rules::Band> down = rules::RuleBands(masks.vertical, true, minLength, 2);
  if (across.size() < 3 || down.size() < 3) return false;
  cv::Mat ruled, text;
  cv::bitwise_or(masks.horizontal, masks.vertical, ruled);
  cv::dilate(ruled, ruled, cv::Mat());
  cv::subtract(ink, ruled, text);
  std::vector<bool> rowHasText(across.size() - 1, false), columnHasText(down.size() - 1, false);
  for (size_t r = 0; r + 1 < across.size(); ++r)
    for (size_t c = 0; c + 1 < down.size(); ++c) {
      const int x0 = down[c].to + 3, x1 = down[c + 1].from - 3;
      const int y0 = across[r].to + 3, y1 = across[r + 1].from - 3;
      // A cell is room for text: wider and higher than a thin stroke's gap.
      if (x1 - x0 < 8 || y1 - y0 < 8) continue;
      const cv::Mat cell = text(cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
      if (cv::countNonZero(cell) < 12) continue;
      rowHasText[r] = true;
      columnHasText[c] = true;
    }
  return std::count(rowHasText.begin(), rowHasText.end(), true) >= 2 &&
         std::count(columnHasText.begin(), columnHasText.end(), true) >= 2;
}

}  // namespace

std::vector<Block> FindRuledTables(const uint8_t* bits, int width, int height, int dpi) {
  std::vector<Block> tables;
  // Rules of a fifth of an inch and more; letters have no such strokes.
  const int minLength = std::max(20, dpi / 5);
  const int minSide = std::max(16, dpi / 6);
  const cv::Mat half = rules::UnpackHalf(bits, width, height);
  const cv::Rect page(0, 0, width, height);
  for (const cv::Rect& g : Grids(half, minLength / 2, minSide / 2)) {
    // The rules' own extent on the page, near the grid found at half size.
    const cv::Rect near = cv::Rect(g.x * 2 - 4, g.y * 2 - 4, g.width * 2 + 8, g.height * 2 + 8) & page;
    const cv::Mat ink = rules::Unpack(bits, width, height, near);
    const rules::LineMasks masks = rules::FindRulingLines(ink, minLength);
    if (!HoldsTextInCells(ink, masks, minLength)) continue;
    cv::Mat ruled;
    cv::bitwise_or(masks.horizontal, masks.vertical, ruled);
    cv::Rect box = cv::boundingRect(ruled);
    box = box.empty() ? cv::Rect(g.x * 2, g.y * 2, g.width * 2, g.height * 2) & page
                      : box + near.tl();
    tables.push_back({box.x, box.y, box.x + box.width - 1, box.y + box.height - 1, kBlockTable});
  }
  return tables;
}

}  // namespace blockcut
