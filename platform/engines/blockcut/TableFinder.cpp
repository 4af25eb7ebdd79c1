// Ruled tables on a page (see TableFinder.h).
#include "TableFinder.h"

#include <opencv2/imgproc.hpp>

#include "RulingLines.h"
#include "engines/blockcut/blockcut.h"

namespace blockcut {

std::vector<Block> FindRuledTables(const cv::Mat& ink, int dpi) {
  std::vector<Block> tables;
  // Rules of a fifth of an inch and more; letters have no such strokes.
  const int minLength = std::max(20, dpi / 5);
  const rules::LineMasks masks = rules::FindRulingLines(ink, minLength);
  if (cv::countNonZero(masks.horizontal) == 0 || cv::countNonZero(masks.vertical) == 0)
    return tables;

  const cv::Mat joint = cv::getStructuringElement(cv::MORPH_RECT, {5, 5});
  cv::Mat h, v, crossings, grid;
  cv::dilate(masks.horizontal, h, joint);
  cv::dilate(masks.vertical, v, joint);
  cv::bitwise_and(h, v, crossings);
  cv::bitwise_or(h, v, grid);

  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(grid, labels, stats, centroids, 8, CV_32S);
  cv::Mat crossingLabels, crossingStats, crossingCentres;
  const int m = cv::connectedComponentsWithStats(crossings, crossingLabels, crossingStats,
                                                 crossingCentres, 8, CV_32S);
  std::vector<int> crossingsOf(n, 0);
  for (int i = 1; i < m; ++i) {
    const int x = static_cast<int>(crossingCentres.at<double>(i, 0));
    const int y = static_cast<int>(crossingCentres.at<double>(i, 1));
    const int owner = labels.at<int>(y, x);
    if (owner > 0) ++crossingsOf[owner];
  }
  const int minSide = std::max(16, dpi / 6);
  for (int i = 1; i < n; ++i) {
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), hgt = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (crossingsOf[i] < 6 || w < minSide || hgt < minSide) continue;
    // The dilation widened the grid by two pixels on every side.
    const int l = stats.at<int>(i, cv::CC_STAT_LEFT) + 2, t = stats.at<int>(i, cv::CC_STAT_TOP) + 2;
    tables.push_back({l, t, l + w - 5, t + hgt - 5, kBlockTable});
  }
  return tables;
}

}  // namespace blockcut
