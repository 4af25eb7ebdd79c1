/*
 * Finds round blobs that differ from the paper's grey and paints them over in the caller's image.
 * The paper colour is sampled first, since both the difference mask and the final fill depend on
 * it. Connected components of the mask are then filtered by shape, size and, in default detection,
 * position, and the survivors are gathered in one mask that is filled at the end.
 */
#include "pageview/passes/HoleFill.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace pageview {
namespace {

// A pixel differs from the paper when its grey level is this far from it.
constexpr int kPaperDistance = 60;
// Share of the area near each edge where default detection looks.
constexpr double kMarginShare = 0.2;

// The paper's colour: the median of the brighter half of a sample.
cv::Vec3b PaperColour(const cv::Mat& roi) {
  // Sampling keeps about 40000 pixels: 4,000,000 pixels give a step of 10 in both directions.
  const int step = std::max(1, static_cast<int>(std::sqrt(roi.total() / 40000.0)));
  std::vector<cv::Vec3b> samples;
  std::vector<int> greys;
  for (int y = 0; y < roi.rows; y += step) {
    const auto* p = roi.ptr<cv::Vec3b>(y);
    for (int x = 0; x < roi.cols; x += step) {
      samples.push_back(p[x]);
      greys.push_back((p[x][0] + 2 * p[x][1] + p[x][2]) / 4);
    }
  }
  // Sorted as a copy, because greys must stay parallel to samples for the lookup below.
  std::vector<int> sorted = greys;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const int median = sorted[sorted.size() / 2];
  cv::Vec3b out;
  for (int c = 0; c < 3; ++c) {
    std::vector<uchar> values;
    // The median is itself one of the greys, so at least one sample passes and values is not
    // empty.
    for (size_t i = 0; i < samples.size(); ++i)
      if (greys[i] >= median) values.push_back(samples[i][c]);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    out[c] = values[values.size() / 2];
  }
  return out;
}

}  // namespace

int FillPunchHoles(cv::Mat& bgr, const cv::Rect& area, HoleDetection detection, int radius) {
  if (bgr.empty() || bgr.type() != CV_8UC3) return 0;
  const cv::Rect r = area & cv::Rect(0, 0, bgr.cols, bgr.rows);
  if (r.width < 8 || r.height < 8) return 0;
  // A view into the caller's image, so the fill at the end lands there.
  cv::Mat roi = bgr(r);
  const cv::Vec3b paper = PaperColour(roi);
  const int paperGrey = (paper[0] + 2 * paper[1] + paper[2]) / 4;

  cv::Mat grey;
  cv::cvtColor(roi, grey, cv::COLOR_BGR2GRAY);
  cv::Mat mask;
  cv::absdiff(grey, cv::Scalar::all(paperGrey), mask);
  mask = mask > kPaperDistance;

  if (radius <= 0) detection = HoleDetection::kDefault;
  const int shortSide = std::min(r.width, r.height);
  double minR, maxR;
  if (detection == HoleDetection::kRadius) {
    // A radius of 20 accepts 12 to 30 pixels.
    minR = radius * 0.6;
    maxR = radius * 1.5;
  } else {
    // Scaled to the area: a short side of 2000 gives 12 to 100 pixels. The floors matter for small
    // areas and keep the range from being empty.
    minR = std::max(4.0, shortSide * 0.006);
    maxR = std::max(minR + 1, shortSide * 0.05);
  }

  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
  cv::Mat holes = cv::Mat::zeros(mask.size(), CV_8U);
  int found = 0;
  // Label 0 is the background, here the paper.
  for (int i = 1; i < n; ++i) {
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    const int a = stats.at<int>(i, cv::CC_STAT_AREA);
    const double aspect = static_cast<double>(w) / h;
    const double fill = a / (w * static_cast<double>(h));  // a disc fills pi/4 of its box
    // Radius of the disc with the same area: 314 pixels give about 10.
    const double eqR = std::sqrt(a / CV_PI);
    if (aspect < 0.7 || aspect > 1.43 || fill < 0.65 || fill > 0.92) continue;
    if (eqR < minR || eqR > maxR) continue;
    if (detection == HoleDetection::kDefault) {
      const double cx = centroids.at<double>(i, 0), cy = centroids.at<double>(i, 1);
      const bool nearEdge = cx < r.width * kMarginShare || cx > r.width * (1 - kMarginShare) ||
                            cy < r.height * kMarginShare || cy > r.height * (1 - kMarginShare);
      if (!nearEdge) continue;
    }
    holes.setTo(255, labels == i);
    ++found;
  }
  // Nothing has been painted up to here, so an area without holes stays unchanged.
  if (found == 0) return 0;
  // The hole's shaded rim goes with it.
  cv::dilate(holes, holes, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
  roi.setTo(paper, holes);
  return found;
}

}  // namespace pageview
