/*
 * Matches pixels against fixed colour ranges, keeps the matching blobs that reach the image
 * border, and paints them over with a single paper colour estimated from the rest of the page.
 * RemoveFingers relies on FingerMask, which runs SkinMask on a reduced copy and brings the result
 * back to full size. Masks hold only 0 or 255, and the inversion and the blending by 255 depend on
 * that.
 */
#include "flatten/FingerRemoval.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pageview::flatten {
namespace {

// Fingers are found on a copy about 600 pixels on its long side.
constexpr double kFindSide = 600.0;

}  // namespace

cv::Mat SkinMask(const cv::Mat& bgr, bool seal) {
  cv::Mat ycc;
  cv::cvtColor(bgr, ycc, cv::COLOR_BGR2YCrCb);
  cv::Mat mask(bgr.size(), CV_8UC1);
  for (int y = 0; y < bgr.rows; ++y) {
    const cv::Vec3b* c = bgr.ptr<cv::Vec3b>(y);
    const cv::Vec3b* q = ycc.ptr<cv::Vec3b>(y);
    uint8_t* m = mask.ptr<uint8_t>(y);
    for (int x = 0; x < bgr.cols; ++x) {
      const int b = c[x][0], g = c[x][1], r = c[x][2];
      const int luma = q[x][0], cr = q[x][1], cb = q[x][2];
      // The ranges in both colour spaces must hold together. R 200, G 150, B 120 gives luma 162,
      // Cr 155 and Cb 105 and passes; its red-green gap of 50 also survives the seal test below.
      bool skin = luma > 60 && cr >= 140 && cr <= 175 && cb >= 80 && cb <= 125 && r - b > 45 && r > g && g > b;
      // Stamp ink is redder than skin: a much larger red-green gap, and
      // less green than blue-ish skin tones show.
      if (skin && seal && (r - g > 70 || cr > 165)) skin = false;
      m[x] = skin ? 255 : 0;
    }
  }
  return mask;
}

cv::Mat FingerMask(const cv::Mat& bgr, bool seal) {
  cv::Mat out = cv::Mat::zeros(bgr.size(), CV_8UC1);
  if (bgr.empty()) return out;
  const double f = std::min(1.0, kFindSide / std::max(bgr.cols, bgr.rows));
  cv::Mat small;
  if (f < 1.0) {
    cv::resize(bgr, small, cv::Size(), f, f, cv::INTER_AREA);
  } else {
    small = bgr;
  }
  cv::Mat skin = SkinMask(small, seal);
  // Opening comes first, so that lone specks are gone before the closing could join them to a
  // larger blob.
  cv::morphologyEx(skin, skin, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3}));
  cv::morphologyEx(skin, skin, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));

  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(skin, labels, stats, centroids, 8, CV_32S);
  // Areas are relative to the reduced copy: a 3000 x 2000 image becomes 600 x 400, so a blob must
  // have between 192 and 60000 pixels.
  const double minArea = 0.0008 * double(small.total());
  const double maxArea = 0.25 * double(small.total());
  std::vector<uint8_t> keep(size_t(n), 0);
  for (int i = 1; i < n; ++i) {
    const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
    const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    const int area = stats.at<int>(i, cv::CC_STAT_AREA);
    // A blob that stops one pixel short of the border still counts as touching it.
    const bool border = x <= 1 || y <= 1 || x + w >= small.cols - 1 || y + h >= small.rows - 1;
    keep[size_t(i)] = border && area >= minArea && area <= maxArea;
  }
  cv::Mat found = cv::Mat::zeros(small.size(), CV_8UC1);
  for (int y = 0; y < small.rows; ++y) {
    const int* l = labels.ptr<int>(y);
    uint8_t* o = found.ptr<uint8_t>(y);
    for (int x = 0; x < small.cols; ++x) o[x] = keep[size_t(l[x])] ? 255 : 0;
  }
  // A margin for the soft edge of the finger and its shadow.
  cv::dilate(found, found, cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7}));
  if (f < 1.0) {
    cv::resize(found, out, bgr.size(), 0, 0, cv::INTER_LINEAR);
    // Linear scaling leaves grey values along the outline; this makes the mask two-valued again.
    cv::threshold(out, out, 127, 255, cv::THRESH_BINARY);
  } else {
    out = found;
  }
  return out;
}

int RemoveFingers(cv::Mat& page, bool seal) {
  if (page.empty() || page.type() != CV_8UC3) return 0;
  const cv::Mat mask = FingerMask(page, seal);
  if (cv::countNonZero(mask) == 0) return 0;

  // The paper: the bright half of what is not finger, by median per channel
  // over a coarse sample.
  std::vector<uint8_t> ch[3];
  cv::Mat grey;
  cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  const double level = cv::mean(grey, ~mask)[0];
  // Aims at roughly 40000 samples: a 4000 x 3000 page gives a step of 17.
  const int step = std::max(1, int(std::sqrt(double(page.total()) / 40000.0)));
  for (int y = 0; y < page.rows; y += step) {
    const cv::Vec3b* p = page.ptr<cv::Vec3b>(y);
    const uint8_t* m = mask.ptr<uint8_t>(y);
    const uint8_t* g = grey.ptr<uint8_t>(y);
    for (int x = 0; x < page.cols; x += step) {
      // Leaving out pixels darker than the unmasked mean keeps ink and shadow from pulling the
      // median away from the paper.
      if (m[x] || g[x] < level) continue;
      for (int k = 0; k < 3; ++k) ch[k].push_back(p[x][k]);
    }
  }
  cv::Vec3b paper(235, 235, 235);
  for (int k = 0; k < 3; ++k) {
    if (ch[k].empty()) continue;
    auto mid = ch[k].begin() + ptrdiff_t(ch[k].size() / 2);
    std::nth_element(ch[k].begin(), mid, ch[k].end());
    paper[k] = *mid;
  }

  // Feathered fill: full paper inside the finger, blended at its edge.
  cv::Mat alpha;
  // The kernel size must be odd, hence the | 1: a long side of 4000 gives 10, then 11.
  const int blur = std::max(3, (std::max(page.cols, page.rows) / 400) | 1);
  cv::GaussianBlur(mask, alpha, cv::Size(blur, blur), 0);
  // The blur also lowers values just inside the mask; taking the maximum restores 255 there, so
  // the feather lies wholly outside and no finger colour shows through.
  cv::max(alpha, mask, alpha);
  for (int y = 0; y < page.rows; ++y) {
    cv::Vec3b* p = page.ptr<cv::Vec3b>(y);
    const uint8_t* a = alpha.ptr<uint8_t>(y);
    for (int x = 0; x < page.cols; ++x) {
      if (!a[x]) continue;
      for (int k = 0; k < 3; ++k) p[x][k] = uint8_t((p[x][k] * (255 - a[x]) + paper[k] * a[x] + 127) / 255);
    }
  }
  cv::Mat labels;
  // Label 0 is the background and is not counted. Fingers whose dilated regions have merged count
  // as one.
  return cv::connectedComponents(mask, labels, 8, CV_32S) - 1;
}

}  // namespace pageview::flatten
