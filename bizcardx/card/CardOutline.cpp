/*
 * Finds the four corners of a card lying on a plainer surround, and cuts the card out as an
 * upright rectangle. Card_FindOutline works on a shrunken, blurred copy: it models the surround's
 * light from the border ring, keeps the largest region that departs from it, reduces that region's
 * contour to four corners, refits the sides and scales the corners back to picture pixels.
 * Card_CutOutline takes that result and warps the full-size image, so it needs an outline whose
 * found flag is set.
 */
#include "CardOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// Long side of the working picture the outline is found on.
constexpr int kWorkSide = 480;
// The smallest share of the picture a card takes.
constexpr double kLeastShare = 0.2;
// The least share of the fitted quadrilateral the region covers.
constexpr double kLeastFill = 0.85;

// The surround's light across the picture: v = a + b x + c y + d x y.
struct Lighting {
  double a = 0, b = 0, c = 0, d = 0;
  double At(double x, double y) const { return a + b * x + c * y + d * x * y; }
};

struct RingPixel {
  float x, y, v;
};

std::vector<RingPixel> BorderRing(const cv::Mat& small, int ring) {
  std::vector<RingPixel> out;
  for (int y = 0; y < small.rows; ++y) {
    const uint8_t* row = small.ptr<uint8_t>(y);
    const bool band = y < ring || y >= small.rows - ring;
    for (int x = 0; x < small.cols; ++x)
      if (band || x < ring || x >= small.cols - ring) out.push_back({float(x), float(y), float(row[x])});
  }
  return out;
}

// Least squares over the kept ring pixels; false when the system is singular.
bool FitLighting(const std::vector<RingPixel>& ring, const std::vector<bool>& keep, Lighting& l) {
  // Normal equations for the four terms 1, x, y and xy: m gathers their products with each other
  // and r their products with the grey value.
  cv::Matx44d m = cv::Matx44d::zeros();
  cv::Vec4d r(0, 0, 0, 0);
  for (size_t i = 0; i < ring.size(); ++i) {
    if (!keep[i]) continue;
    const double f[4] = {1.0, ring[i].x, ring[i].y, double(ring[i].x) * ring[i].y};
    for (int a = 0; a < 4; ++a) {
      r[a] += f[a] * ring[i].v;
      for (int b = 0; b < 4; ++b) m(a, b) += f[a] * f[b];
    }
  }
  cv::Vec4d s;
  if (!cv::solve(m, r, s, cv::DECOMP_SVD)) return false;
  l = {s[0], s[1], s[2], s[3]};
  return true;
}

// Reorders the vector it is given. An even count yields the upper of the two middle values, so 1,
// 2, 3, 4 gives 3; an empty vector gives 0.
double MedianOf(std::vector<float>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The surround's light and the spread of the ring about it, refitted once
// without the ring pixels that stand out (a card reaching into the ring).
bool SurroundLight(const cv::Mat& small, Lighting& l, double& spread) {
  const int ring = std::max(2, std::min(small.cols, small.rows) / 50);
  const std::vector<RingPixel> px = BorderRing(small, ring);
  std::vector<bool> keep(px.size(), true);
  // The first pass fits the whole ring, the second only the pixels the first left in; the light
  // and spread handed back are those of the second.
  for (int pass = 0; pass < 2; ++pass) {
    if (!FitLighting(px, keep, l)) return false;
    std::vector<float> residual;
    residual.reserve(px.size());
    for (size_t i = 0; i < px.size(); ++i)
      if (keep[i]) residual.push_back(std::fabs(px[i].v - float(l.At(px[i].x, px[i].y))));
    spread = MedianOf(residual);
    // The floor of 6 grey levels keeps an even surround, whose spread is near zero, from losing
    // pixels to slight noise. A spread of 3 gives a limit of 12.
    const double limit = std::max(6.0, 4.0 * spread);
    for (size_t i = 0; i < px.size(); ++i) keep[i] = std::fabs(px[i].v - l.At(px[i].x, px[i].y)) <= limit;
  }
  return true;
}

// The largest region apart from the surround, when it lies wholly inside.
bool CardRegion(const cv::Mat& small, cv::Mat& region) {
  Lighting light;
  double spread = 0;
  if (!SurroundLight(small, light, spread)) return false;
  // Darker and lighter departures count alike. A spread of 2 leaves the floor of 20 in force; a
  // spread of 5 raises the limit to 30.
  const double limit = std::max(20.0, 6.0 * spread);
  cv::Mat mask(small.size(), CV_8UC1);
  for (int y = 0; y < small.rows; ++y) {
    const uint8_t* s = small.ptr<uint8_t>(y);
    uint8_t* m = mask.ptr<uint8_t>(y);
    for (int x = 0; x < small.cols; ++x) m[x] = std::fabs(s[x] - light.At(x, y)) > limit ? 255 : 0;
  }
  // Opening removes specks narrower than 3 pixels and parts regions joined by thin bridges, which
  // would otherwise spoil the largest component.
  cv::morphologyEx(mask, mask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
  cv::Mat labels, stats, centres;
  const int n = cv::connectedComponentsWithStats(mask, labels, stats, centres, 8, CV_32S);
  // Label 0 is the background, so best staying 0 means that no region was found.
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (best == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(best, cv::CC_STAT_AREA)) best = i;
  if (best == 0 || stats.at<int>(best, cv::CC_STAT_AREA) < kLeastShare * small.total()) return false;
  const int left = stats.at<int>(best, cv::CC_STAT_LEFT), top = stats.at<int>(best, cv::CC_STAT_TOP);
  const int right = left + stats.at<int>(best, cv::CC_STAT_WIDTH), bottom = top + stats.at<int>(best, cv::CC_STAT_HEIGHT);
  // A region cut by the picture's edge has no outline to trust.
  if (left <= 0 || top <= 0 || right >= small.cols || bottom >= small.rows) return false;
  region = labels == best;
  return true;
}

// Four corners of the region's hull: the coarsest polygon of four points,
// else the least rectangle about it.
std::vector<cv::Point2f> RoughQuad(const std::vector<cv::Point>& contour) {
  std::vector<cv::Point> hull;
  cv::convexHull(contour, hull);
  const double perimeter = cv::arcLength(hull, true);
  // The tolerance loosens from 1 percent of the perimeter until four points remain; on a perimeter
  // of 1000 it tries 10, then 15 pixels. Once fewer than four are left, the rectangle takes over.
  for (double eps = 0.01; eps <= 0.08; eps += 0.005) {
    std::vector<cv::Point> approx;
    cv::approxPolyDP(hull, approx, eps * perimeter, true);
    if (approx.size() == 4) return {approx.begin(), approx.end()};
    if (approx.size() < 4) break;
  }
  cv::Point2f box[4];
  cv::minAreaRect(contour).points(box);
  return {box, box + 4};
}

// Each side refitted to the edge points along its middle, corners where the
// fitted sides meet; the rough corners stay when a side has too few points.
std::vector<cv::Point2f> FittedQuad(const std::vector<cv::Point>& contour, std::vector<cv::Point2f> q) {
  cv::Vec4f lines[4];
  for (int k = 0; k < 4; ++k) {
    const cv::Point2f a = q[size_t(k)], b = q[size_t((k + 1) % 4)];
    const cv::Point2f d = b - a;
    const float len = std::hypot(d.x, d.y);
    if (len < 8) return q;
    const cv::Point2f u = d / len;
    std::vector<cv::Point2f> near;
    // A side of 400 pixels accepts points up to 6 pixels off; short sides still get 2.
    const float band = std::max(2.0f, 0.015f * len);
    for (const cv::Point& p : contour) {
      const cv::Point2f r = cv::Point2f(p) - a;
      const float t = r.dot(u) / len;
      const float off = std::fabs(r.x * u.y - r.y * u.x);
      // The outer 15 percent at each end is left out, so rounded corners and the adjoining sides
      // do not bend the fit.
      if (t > 0.15f && t < 0.85f && off <= band) near.push_back(p);
    }
    if (near.size() < 10) return q;
    cv::fitLine(near, lines[k], cv::DIST_HUBER, 0, 0.01, 0.01);
  }
  std::vector<cv::Point2f> out(4);
  for (int k = 0; k < 4; ++k) {
    // Line k runs from corner k to corner k + 1, so corner k is where the previous line and line k
    // meet.
    const cv::Vec4f& l1 = lines[(k + 3) % 4];
    const cv::Vec4f& l2 = lines[k];
    // Both directions are unit vectors, so det is the sine of the angle between the sides; near
    // zero they are almost parallel and their meeting point would be unstable.
    const float det = l1[0] * l2[1] - l1[1] * l2[0];
    if (std::fabs(det) < 1e-3f) return q;
    const float t = ((l2[2] - l1[2]) * l2[1] - (l2[3] - l1[3]) * l2[0]) / det;
    out[size_t(k)] = {l1[2] + t * l1[0], l1[3] + t * l1[1]};
  }
  return out;
}

double Length(const CardPoint& a, const CardPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

CardOutline Card_FindOutline(const uint8_t* grey, int width, int height, size_t stride) {
  CardOutline out;
  if (grey == nullptr || width < 16 || height < 16) return out;
  // Wraps the caller's pixels without copying; they are only read, which is why the const can be
  // cast away.
  const cv::Mat src(height, width, CV_8UC1, const_cast<uint8_t*>(grey), stride);
  // Never enlarges. A 4000 x 3000 picture gets f = 0.12 and becomes 480 x 360.
  const double f = std::min(1.0, double(kWorkSide) / std::max(width, height));
  cv::Mat small;
  cv::resize(src, small, cv::Size(), f, f, cv::INTER_AREA);
  cv::GaussianBlur(small, small, {5, 5}, 0);
  cv::Mat region;
  if (!CardRegion(small, region)) return out;
  std::vector<std::vector<cv::Point>> contours;
  // Every contour pixel is kept, since FittedQuad needs at least ten points along each side and a
  // compressed contour would hold little more than the corners.
  cv::findContours(region, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  if (contours.empty()) return out;
  const auto& contour = *std::max_element(contours.begin(), contours.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
  std::vector<cv::Point2f> q = RoughQuad(contour);
  const double area = std::fabs(cv::contourArea(q));
  if (area <= 0 || std::fabs(cv::contourArea(contour)) < kLeastFill * area) return out;
  q = FittedQuad(contour, q);
  if (!cv::isContourConvex(q)) return out;

  // Corners in order of their direction from the centre: top-left first
  // for a card rolled less than its diagonal's slope.
  const cv::Point2f centre = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
  // With y pointing down, rising angles run clockwise: about -135 degrees for top-left, then -45,
  // 45 and 135.
  std::sort(q.begin(), q.end(), [&](const cv::Point2f& a, const cv::Point2f& b) {
    return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
  });
  // Converts between pixel centres, hence the halves: at f = 0.12, x = 59.5 becomes 60 / 0.12 -
  // 0.5 = 499.5.
  for (int k = 0; k < 4; ++k)
    out.corners[k] = {(q[size_t(k)].x + 0.5) / f - 0.5, (q[size_t(k)].y + 0.5) / f - 0.5};
  const CardPoint* c = out.corners;
  const double top = Length(c[0], c[1]), bottom = Length(c[3], c[2]);
  const double left = Length(c[0], c[3]), right = Length(c[1], c[2]);
  out.width = (top + bottom) / 2;
  out.height = (left + right) / 2;
  // Corners and sides are already filled in when this or the next test fails, so the found flag
  // alone says whether they may be used.
  if (out.width < 16 || out.height < 16) return out;
  const double aspect = std::min(out.width, out.height) / std::max(out.width, out.height);
  if (aspect < 0.35 || aspect > 0.95) return out;
  // Top 800 and bottom 760 give 40 / 780, about 0.05; the worse of the two pairs of sides counts.
  out.keystone = std::max(std::fabs(top - bottom) / out.width, std::fabs(left - right) / out.height);
  const double a1 = std::atan2(c[1].y - c[0].y, c[1].x - c[0].x);
  const double a2 = std::atan2(c[2].y - c[3].y, c[2].x - c[3].x);
  out.roll = (a1 + a2) / 2 * 180.0 / M_PI;
  out.found = true;
  return out;
}

// Both size pointers must be valid, as they are zeroed before the other arguments are checked and
// stay 0 on failure.
uint8_t* Card_CutOutline(const CardOutline& outline, const uint8_t* image, int width, int height, size_t stride,
                         int channels, int inset, int* cutWidth, int* cutHeight) {
  *cutWidth = 0;
  *cutHeight = 0;
  if (!outline.found || image == nullptr || (channels != 1 && channels != 3)) return nullptr;
  const int W = int(std::lround(outline.width)) - 2 * inset;
  const int H = int(std::lround(outline.height)) - 2 * inset;
  if (W < 16 || H < 16 || W > 32767 || H > 32767) return nullptr;
  const cv::Point2f from[4] = {{float(outline.corners[0].x), float(outline.corners[0].y)},
                               {float(outline.corners[1].x), float(outline.corners[1].y)},
                               {float(outline.corners[2].x), float(outline.corners[2].y)},
                               {float(outline.corners[3].x), float(outline.corners[3].y)}};
  const float in = float(inset);
  // The corners land inset pixels outside the cut, which trims that margin. A width of 800 with
  // inset 4 gives W = 792 and corners at -4 and 795, still 799 apart.
  const cv::Point2f to[4] = {{-in, -in}, {W - 1 + in, -in}, {W - 1 + in, H - 1 + in}, {-in, H - 1 + in}};
  const int type = channels == 1 ? CV_8UC1 : CV_8UC3;
  const cv::Mat src(height, width, type, const_cast<uint8_t*>(image), stride);
  std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
      static_cast<uint8_t*>(std::malloc(size_t(W) * size_t(H) * size_t(channels))), &std::free);
  if (!buffer) return nullptr;
  // The matrix wraps the malloc'd buffer. Its size and type match the warp's output, so the warp
  // writes into it in place; the buffer passes to the caller only at the release.
  cv::Mat cut(H, W, type, buffer.get());
  cv::warpPerspective(src, cut, cv::getPerspectiveTransform(from, to), cut.size(), cv::INTER_LINEAR,
                      cv::BORDER_REPLICATE);
  *cutWidth = W;
  *cutHeight = H;
  return buffer.release();
}
