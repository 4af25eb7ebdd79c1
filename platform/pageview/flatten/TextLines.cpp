#include "flatten/TextLines.h"

#include "flatten/Polyfit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pageview::flatten {
namespace {

// Ink of the page, inside its outline less a margin.
cv::Mat PageInk(const SpreadLayout& layout, const PageOutline& page, cv::Rect& roi) {
  const int rows = layout.grey.rows;
  int t = rows, b = 0;
  for (int i = 0; i < page.width(); ++i) {
    t = std::min(t, int(page.top[size_t(i)]));
    b = std::max(b, int(page.bottom[size_t(i)]));
  }
  roi = cv::Rect(page.x0, t, page.width(), std::max(1, b - t + 1)) & cv::Rect(0, 0, layout.grey.cols, rows);
  cv::Mat ink;
  const int block = std::max(15, (page.width() / 40) | 1);
  cv::adaptiveThreshold(layout.grey(roi), ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block, 12);
  // Keep off the page's edges and the gutter's shadow.
  const int mx = std::max(2, page.width() / 40);
  for (int x = 0; x < ink.cols; ++x) {
    const int px = roi.x + x;
    const int top = int(page.TopAt(float(px))) - roi.y, bottom = int(page.BottomAt(float(px))) - roi.y;
    const int my = std::max(2, (bottom - top) / 40);
    const bool side = x < mx || x >= ink.cols - mx;
    for (int y = 0; y < ink.rows; ++y)
      if (side || y < top + my || y > bottom - my) ink.at<uint8_t>(y, x) = 0;
  }
  return ink;
}

}  // namespace

std::vector<Polyline> FindTextLines(const SpreadLayout& layout, const PageOutline& page) {
  std::vector<Polyline> lines;
  if (page.width() < 32) return lines;
  cv::Rect roi;
  cv::Mat ink = PageInk(layout, page, roi);
  cv::morphologyEx(ink, ink, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {2, 2}));

  // Character height: the median height of small ink components.
  cv::Mat labels, stats, centroids;
  int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  std::vector<float> heights, widths;
  for (int i = 1; i < n; ++i) {
    const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT), w = stats.at<int>(i, cv::CC_STAT_WIDTH);
    if (h >= 2 && h < ink.rows / 8 && w < ink.cols / 8) {
      heights.push_back(float(h));
      widths.push_back(float(w));
    }
  }
  if (heights.size() < 20) return lines;
  const float ch = std::max(2.0f, Median(heights));
  // A whole character's height: Chinese characters fall apart into their
  // strokes, whose median is a fraction of it.
  std::nth_element(heights.begin(), heights.begin() + ptrdiff_t(heights.size() * 3 / 4), heights.end());
  const float whole = std::max(ch, heights[heights.size() * 3 / 4]);

  // Characters joined along their line, over the gap a full stop or a comma
  // leaves in Chinese text; a vertical page joins into columns instead, and
  // then no line is long and thin.
  cv::Mat joined;
  const int kw = std::max(3, int(whole * 2.5f));
  cv::morphologyEx(ink, joined, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {kw, 1}));
  n = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
  const int step = std::max(2, page.width() / 100);
  for (int i = 1; i < n; ++i) {
    const int x = stats.at<int>(i, cv::CC_STAT_LEFT), w = stats.at<int>(i, cv::CC_STAT_WIDTH);
    const int y = stats.at<int>(i, cv::CC_STAT_TOP), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (w < page.width() / 5 || h > ch * 4 + page.width() / 25 || w < h * 6) continue;
    Polyline line;
    const int trim = w / 30;
    for (int cx = x + trim; cx < x + w - trim; cx += step) {
      double s = 0;
      int c = 0;
      for (int yy = y; yy < y + h; ++yy) {
        if (labels.at<int>(yy, cx) != i) continue;
        s += yy;
        ++c;
      }
      if (c) line.emplace_back(float(roi.x + cx), float(roi.y + s / c));
    }
    if (line.size() >= 5) lines.push_back(std::move(line));
  }
  if (lines.size() < 3) lines.clear();
  std::sort(lines.begin(), lines.end(), [](const Polyline& a, const Polyline& b) {
    return a[a.size() / 2].y < b[b.size() / 2].y;
  });
  return lines;
}

}  // namespace pageview::flatten
