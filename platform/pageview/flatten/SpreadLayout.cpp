#include "flatten/SpreadLayout.h"

#include "flatten/FingerRemoval.h"
#include "flatten/Polyfit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pageview::flatten {
namespace {

constexpr double kAnalysisSide = 1400.0;
constexpr double kLeastTilt = 0.2;      // degrees; less is left as it lies
constexpr double kEdgeAgreement = 1.5;  // degrees between the two outer edges

// The largest bright component, closed over text and with its holes filled.
cv::Mat BookMask(const cv::Mat& grey, const cv::Mat& fingers, bool& surround) {
  cv::Mat blurred, bin;
  cv::GaussianBlur(grey, blurred, {5, 5}, 0);
  const double level = cv::threshold(blurred, bin, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);

  // The desk shows when most of the frame's border is dark.
  int dark = 0, total = 0;
  auto count = [&](const cv::Mat& line) {
    dark += int(line.total()) - cv::countNonZero(line);
    total += int(line.total());
  };
  count(bin.row(0));
  count(bin.row(bin.rows - 1));
  count(bin.col(0));
  count(bin.col(bin.cols - 1));
  // A page that fills the frame, or a flat frame: Otsu then splits ink from
  // paper, or noise from noise.
  cv::Mat darkMask = bin == 0;
  const double darkMean = cv::mean(blurred, darkMask)[0];
  const double brightMean = cv::mean(blurred, bin)[0];
  surround = dark > total / 2 && brightMean - darkMean > 40 && level > 20;
  if (!surround) {
    // No desk around it: either a page fills the frame (mostly paper) or
    // there is no page at all.
    if (cv::mean(blurred)[0] < 100) return {};
    return cv::Mat(grey.size(), CV_8UC1, cv::Scalar(255));
  }

  if (!fingers.empty()) bin.setTo(0, fingers);
  const int k = std::max(5, grey.cols / 150) | 1;
  cv::morphologyEx(bin, bin, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_ELLIPSE, {k, k}));
  cv::morphologyEx(bin, bin, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, {k, k}));

  cv::Mat labels, stats, centroids;
  const int n = cv::connectedComponentsWithStats(bin, labels, stats, centroids, 4, CV_32S);
  int best = 0, bestArea = 0;
  for (int i = 1; i < n; ++i) {
    const int a = stats.at<int>(i, cv::CC_STAT_AREA);
    if (a > bestArea) {
      bestArea = a;
      best = i;
    }
  }
  if (best == 0 || bestArea < 0.08 * double(grey.total())) return {};
  cv::Mat mask = labels == best;
  // Holes: whatever the border cannot reach through the background.
  cv::Mat outside = ~mask;
  cv::Mat padded;
  cv::copyMakeBorder(outside, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(255));
  cv::floodFill(padded, cv::Point(0, 0), cv::Scalar(0));
  mask |= padded(cv::Rect(1, 1, mask.cols, mask.rows));
  return mask;
}

// Column of the gutter: where the book is lowest (its edges dip into the
// spine) and darkest (the spine's shadow), within its middle.
int FindGutter(const cv::Mat& grey, const cv::Mat& mask, int x0, int x1, const std::vector<float>& height) {
  const int w = x1 - x0;
  const int a = x0 + int(w * 0.3), b = x0 + int(w * 0.7);
  if (b - a < 3) return (x0 + x1) / 2;
  // The paper's brightness per column (a high percentile, so that columns of
  // vertical text do not read as shadow).
  std::vector<float> shade(size_t(w), 0);
  std::vector<uint8_t> values;
  for (int x = x0; x < x1; ++x) {
    values.clear();
    for (int y = 0; y < grey.rows; y += 2)
      if (mask.at<uint8_t>(y, x)) values.push_back(grey.at<uint8_t>(y, x));
    if (values.empty()) continue;
    auto at = values.begin() + ptrdiff_t(values.size() * 8 / 10);
    std::nth_element(values.begin(), at, values.end());
    shade[size_t(x - x0)] = float(*at);
  }
  const int r = std::max(2, w / 200);
  const std::vector<float> hs = MovingAverage(height, r), ss = MovingAverage(shade, r);
  const float hMax = *std::max_element(hs.begin(), hs.end());
  const float sMax = *std::max_element(ss.begin(), ss.end());
  if (hMax <= 0 || sMax <= 0) return (x0 + x1) / 2;
  int best = (a + b) / 2;
  float bestScore = 1e9f, sum = 0;
  for (int x = a; x < b; ++x) {
    const float score = hs[size_t(x - x0)] / hMax + ss[size_t(x - x0)] / sMax;
    sum += score;
    if (score < bestScore) {
      bestScore = score;
      best = x;
    }
  }
  // A flat, evenly lit spread shows no gutter: take the middle.
  const float mean = sum / float(b - a);
  return bestScore < mean * 0.985f ? best : (x0 + x1) / 2;
}

PageOutline FitPage(int x0, int x1, const std::vector<float>& top, const std::vector<float>& bottom,
                    const std::vector<uint8_t>& valid, int bookX0, bool surround, int rows) {
  PageOutline p;
  p.x0 = x0;
  p.x1 = x1;
  const int w = x1 - x0;
  if (!surround) {
    p.top.assign(size_t(w), 0.0f);
    p.bottom.assign(size_t(w), float(rows - 1));
    return p;
  }
  std::vector<double> xs, ts, bs;
  for (int x = x0; x < x1; ++x) {
    const size_t i = size_t(x - bookX0);
    if (!valid[i]) continue;
    xs.push_back(2.0 * (x - x0) / std::max(1, w - 1) - 1.0);
    ts.push_back(top[i]);
    bs.push_back(bottom[i]);
  }
  // The measured edge where it is whole (it follows the dip into the spine
  // closely); a robust fit bridges the columns a finger or a corner spoils.
  const Poly ft = RobustPolyfit(xs, ts, 4), fb = RobustPolyfit(xs, bs, 4);
  std::vector<float> t(static_cast<size_t>(w)), b(static_cast<size_t>(w));
  for (int x = x0; x < x1; ++x) {
    const size_t i = size_t(x - bookX0);
    const double u = 2.0 * (x - x0) / std::max(1, w - 1) - 1.0;
    t[size_t(x - x0)] = valid[i] ? top[i] : float(ft(u));
    b[size_t(x - x0)] = valid[i] ? bottom[i] : float(fb(u));
  }
  const int r = std::max(2, w / 150);
  t = MovingAverage(t, r);
  b = MovingAverage(b, r);
  p.top.resize(size_t(w));
  p.bottom.resize(size_t(w));
  for (int i = 0; i < w; ++i) {
    p.top[size_t(i)] = std::clamp(t[size_t(i)], 0.0f, float(rows - 1));
    p.bottom[size_t(i)] = std::clamp(b[size_t(i)], p.top[size_t(i)] + 1, float(rows - 1));
  }
  return p;
}

// Slope dx/dy of the points of one outer edge, by a robust line fit; false
// when too few points lie on it.
bool EdgeSlope(const std::vector<cv::Point2f>& points, double& slope) {
  if (points.size() < 20) return false;
  cv::Vec4f line;
  cv::fitLine(points, line, cv::DIST_HUBER, 0, 0.01, 0.01);
  if (std::fabs(line[1]) < 1e-6) return false;
  slope = line[0] / line[1];
  return true;
}

// Turns the analysis image by the tilt so that the book stands upright, on
// a canvas large enough to hold the whole frame; the corners it uncovers
// take the desk's colour.
void TurnUpright(SpreadLayout& out, double tilt) {
  const cv::Size size = out.colour.size();
  const cv::Point2f centre(float(size.width - 1) / 2, float(size.height - 1) / 2);
  cv::Mat turn = cv::getRotationMatrix2D(centre, -tilt, 1.0);
  const double c = std::fabs(std::cos(tilt * CV_PI / 180)), s = std::fabs(std::sin(tilt * CV_PI / 180));
  const cv::Size canvas(int(std::ceil(size.width * c + size.height * s)),
                        int(std::ceil(size.width * s + size.height * c)));
  turn.at<double>(0, 2) += (canvas.width - size.width) / 2.0;
  turn.at<double>(1, 2) += (canvas.height - size.height) / 2.0;
  const cv::Scalar desk = cv::mean(out.colour, ~out.mask);
  cv::Mat upright;
  cv::warpAffine(out.colour, upright, turn, canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT, desk);
  out.colour = upright;
  cv::cvtColor(out.colour, out.grey, cv::COLOR_BGR2GRAY);

  // Upright analysis pixel -> analysis pixel as captured -> source pixel.
  cv::Mat back;
  cv::invertAffineTransform(turn, back);
  const cv::Matx23d b(back);
  const cv::Matx23d& s0 = out.toSource;  // still the plain scaling
  out.toSource = cv::Matx23d(s0(0, 0) * b(0, 0), s0(0, 0) * b(0, 1), s0(0, 0) * b(0, 2) + s0(0, 2),
                             s0(1, 1) * b(1, 0), s0(1, 1) * b(1, 1), s0(1, 1) * b(1, 2) + s0(1, 2));
}

}  // namespace

cv::Point2f SpreadLayout::ToSource(cv::Point2f p) const {
  const cv::Matx23d& m = toSource;
  return {float(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2)), float(m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2))};
}

cv::Point2f SpreadLayout::FromSource(cv::Point2f p) const {
  const cv::Matx23d& m = toSource;
  const double det = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
  const double x = p.x - m(0, 2), y = p.y - m(1, 2);
  return {float((m(1, 1) * x - m(0, 1) * y) / det), float((m(0, 0) * y - m(1, 0) * x) / det)};
}

double MeasureTilt(const cv::Mat& mask) {
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
    return cv::contourArea(a) < cv::contourArea(b);
  });
  if (largest == contours.end() || largest->size() < 8) return 0;
  // The rectangle's edge nearest to level: its slope on screen, y down.
  const cv::RotatedRect box = cv::minAreaRect(*largest);
  cv::Point2f corner[4];
  box.points(corner);
  cv::Point2f e = corner[1] - corner[0];
  if (std::fabs(e.x) < std::fabs(e.y)) e = corner[2] - corner[1];
  if (e.x < 0) e = -e;
  double tilt = -std::atan2(e.y, e.x) * 180 / CV_PI;

  // Refine by the outer edges of the pages, which lie flat on the desk and
  // run straight: the contour's points at either side, in its middle height,
  // turned upright by the rectangle's tilt.
  const double a = tilt * CV_PI / 180, ca = std::cos(a), sa = std::sin(a);
  std::vector<cv::Point2f> upright;
  upright.reserve(largest->size());
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const cv::Point& p : *largest) {
    const double dx = p.x - box.center.x, dy = p.y - box.center.y;
    // Clockwise by the tilt on screen (y down).
    const cv::Point2f q(float(dx * ca - dy * sa), float(dx * sa + dy * ca));
    upright.push_back(q);
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  const float band = 0.04f * (x1 - x0), ya = y0 + 0.2f * (y1 - y0), yb = y0 + 0.8f * (y1 - y0);
  std::vector<cv::Point2f> left, right;
  for (const cv::Point2f& q : upright) {
    if (q.y < ya || q.y > yb) continue;
    if (q.x < x0 + band) left.push_back(q);
    if (q.x > x1 - band) right.push_back(q);
  }
  double sl = 0, sr = 0;
  if (EdgeSlope(left, sl) && EdgeSlope(right, sr)) {
    const double dl = std::atan(sl) * 180 / CV_PI, dr = std::atan(sr) * 180 / CV_PI;
    if (std::fabs(dl - dr) < kEdgeAgreement) tilt += (dl + dr) / 2;
  }
  return tilt;
}

float PageOutline::TopAt(float x) const {
  const float f = std::clamp(x - float(x0), 0.0f, float(width() - 1));
  const int i = std::min(int(f), width() - 2 < 0 ? 0 : width() - 2);
  const float t = f - float(i);
  if (width() < 2) return top[0];
  return top[size_t(i)] * (1 - t) + top[size_t(i + 1)] * t;
}

float PageOutline::BottomAt(float x) const {
  const float f = std::clamp(x - float(x0), 0.0f, float(width() - 1));
  const int i = std::min(int(f), width() - 2 < 0 ? 0 : width() - 2);
  const float t = f - float(i);
  if (width() < 2) return bottom[0];
  return bottom[size_t(i)] * (1 - t) + bottom[size_t(i + 1)] * t;
}

void MakeAnalysisImage(const cv::Mat& src, SpreadLayout& out) {
  out.scale = std::max(1.0, std::max(src.cols, src.rows) / kAnalysisSide);
  const cv::Size size(std::max(1, int(std::lround(src.cols / out.scale))),
                      std::max(1, int(std::lround(src.rows / out.scale))));
  cv::Mat small;
  if (out.scale > 1.0) {
    cv::resize(src, small, size, 0, 0, cv::INTER_AREA);
  } else {
    small = src;
  }
  if (small.channels() == 1) {
    cv::cvtColor(small, out.colour, cv::COLOR_GRAY2BGR);
  } else if (small.channels() == 4) {
    cv::cvtColor(small, out.colour, cv::COLOR_BGRA2BGR);
  } else {
    out.colour = small;
  }
  cv::cvtColor(out.colour, out.grey, cv::COLOR_BGR2GRAY);
  const double sx = double(src.cols) / out.colour.cols, sy = double(src.rows) / out.colour.rows;
  out.toSource = cv::Matx23d(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5);
  out.frame = out.colour.size();
}

bool AnalyseSpread(const cv::Mat& src, bool spread, SpreadLayout& out) {
  out = SpreadLayout{};
  if (src.empty() || src.depth() != CV_8U || src.cols < 64 || src.rows < 64) return false;
  MakeAnalysisImage(src, out);
  out.mask = BookMask(out.grey, FingerMask(out.colour, true), out.surround);
  if (out.mask.empty()) return false;
  if (out.surround) {
    // A book lying askew is measured and turned upright first: its columns,
    // gutter and edges are found on the upright image.
    const double tilt = MeasureTilt(out.mask);
    if (std::fabs(tilt) >= kLeastTilt) {
      TurnUpright(out, tilt);
      out.mask = BookMask(out.grey, FingerMask(out.colour, true), out.surround);
      if (out.mask.empty()) return false;
    }
  }

  // Columns of the book: those at least half as tall as the book's median
  // column, so that a finger or a page corner beyond it does not count.
  const int cols = out.mask.cols, rows = out.mask.rows;
  std::vector<float> top(size_t(cols), 0), bottom(size_t(cols), 0), height(size_t(cols), 0);
  for (int x = 0; x < cols; ++x) {
    int t = -1, b = -1;
    for (int y = 0; y < rows; ++y)
      if (out.mask.at<uint8_t>(y, x)) {
        t = y;
        break;
      }
    if (t < 0) continue;
    for (int y = rows - 1; y >= t; --y)
      if (out.mask.at<uint8_t>(y, x)) {
        b = y;
        break;
      }
    top[size_t(x)] = float(t);
    bottom[size_t(x)] = float(b);
    height[size_t(x)] = float(b - t + 1);
  }
  std::vector<float> present;
  for (float h : height)
    if (h > 0) present.push_back(h);
  const float med = Median(present);
  int bx0 = -1, bx1 = -1;
  for (int x = 0; x < cols; ++x) {
    if (height[size_t(x)] < 0.5f * med) continue;
    if (bx0 < 0) bx0 = x;
    bx1 = x + 1;
  }
  if (bx0 < 0 || bx1 - bx0 < 32) return false;

  // Edge columns whose outline a finger or a torn corner bends are left to
  // the fit: only columns of nearly full height count.
  std::vector<float> bookTop(top.begin() + bx0, top.begin() + bx1);
  std::vector<float> bookBottom(bottom.begin() + bx0, bottom.begin() + bx1);
  std::vector<float> bookHeight(height.begin() + bx0, height.begin() + bx1);
  std::vector<uint8_t> valid(bookHeight.size());
  for (size_t i = 0; i < valid.size(); ++i) valid[i] = bookHeight[i] >= 0.7f * med;

  if (spread) {
    out.gutter = FindGutter(out.grey, out.mask, bx0, bx1, bookHeight);
    out.pages.push_back(FitPage(bx0, out.gutter, bookTop, bookBottom, valid, bx0, out.surround, rows));
    out.pages.push_back(FitPage(out.gutter, bx1, bookTop, bookBottom, valid, bx0, out.surround, rows));
  } else {
    out.pages.push_back(FitPage(bx0, bx1, bookTop, bookBottom, valid, bx0, out.surround, rows));
  }
  return true;
}

}  // namespace pageview::flatten
