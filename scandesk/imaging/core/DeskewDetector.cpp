// Single-document detection, the stages it shares with the multi-document
// detector, and the rotate-and-crop.
//
// The working copy is at most a quarter (sides above 2047) or half (above
// 1600) of the source side. Single-precision constants are kept as they are:
// the fold at exactly 45 degrees depends on them.
#include "imaging/core/DeskewDetector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace scandesk::imaging {
namespace {

constexpr float kPi = 3.1415925f;  // one unit below the float nearest pi
constexpr float kQuarterPi = 0.78539815f;
constexpr float kHalfPi = 1.5707963f;
constexpr double kCropPi = 3.1415926;
constexpr double kMinCornerSeparation = 128.0;

bool ValidImage(const cv::Mat& m) {
  return !m.empty() && m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3) && m.dims == 2;
}

int64_t SquaredDistance(cv::Point a, cv::Point b) {
  const int64_t dx = int64_t(a.x) - b.x;
  const int64_t dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Slope of the side from a to b as an angle; false when the side is vertical.
bool SideSlope(cv::Point from, cv::Point to, float& slope) {
  if (to.x == from.x) return false;
  slope = std::atan(float(from.y - to.y) / float(from.x - to.x));
  return true;
}

float PolarAngle(cv::Point p, int cx, int cy) {
  if (p.x == cx) return p.y > cy ? 3.0f * kPi / 2.0f : kPi / 2.0f;
  if (p.x > cx) {
    if (p.y < cy) return std::atan(float(cy - p.y) / float(p.x - cx));
    return 2.0f * kPi - std::atan(float(p.y - cy) / float(p.x - cx));
  }
  if (p.y < cy) return kPi - std::atan(float(cy - p.y) / float(cx - p.x));
  return kPi + std::atan(float(cy - p.y) / float(p.x - cx));
}

}  // namespace

int DeskewDetector::prepare(const cv::Mat& src, Work& w) {
  const int width = src.cols, height = src.rows;
  w.scale = 1;
  if (width > 2047 || height > 2047) {
    w.scale = 4;
  } else if (width > 1600 || height > 1600) {
    w.scale = 2;
  }
  const cv::Size size(width / w.scale, height / w.scale);
  if (size.width < 4 || size.height < 4) return kRejected;

  cv::Mat small;
  if (w.scale == 1) {
    small = src;  // read only; the grey image below is a fresh buffer
  } else {
    cv::resize(src, small, size, 0, 0, cv::INTER_LINEAR);
  }
  if (small.channels() == 3) {
    cv::cvtColor(small, w.grey, cv::COLOR_BGR2GRAY);
  } else {
    w.grey = small.clone();
  }
  // Contrast boost: whatever is brighter than its 15 x 15 mean plus 3 becomes white.
  cv::Mat boost;
  cv::adaptiveThreshold(w.grey, boost, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, -3);
  w.grey.setTo(255, boost);
  w.region.assign(size_t(size.width) * size.height, 1);
  return kFound;
}

void DeskewDetector::find_search_box(Work& w) {
  const cv::Mat& g = w.grey;
  const int width = g.cols, height = g.rows;
  std::vector<int64_t> colSum(width, 0), rowSum(height, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = g.ptr<uint8_t>(y);
    int64_t s = 0;
    for (int x = 0; x < width; ++x) {
      colSum[x] += row[x];
      s += row[x];
    }
    rowSum[y] = s;
  }
  // The darkest band of up to 8 lines within a quarter of the border; the last
  // one wins ties. at(k) is the sum of the k-th line counted from that border.
  auto darkest = [](int quarter, auto at) {
    int64_t best = 0xFFFFFF;
    int edge = 0;
    for (int i = 0; i < quarter; ++i) {
      const int n = std::min(8, quarter - i);
      int64_t s = 0;
      for (int j = 0; j < n; ++j) s += at(i + j);
      if (s / n <= best) {
        best = s / n;
        edge = i;
      }
    }
    return edge;
  };
  const int qx = width / 4, qy = height / 4;
  w.left = darkest(qx, [&](int k) { return colSum[k]; });
  w.right = width - 1 - darkest(qx, [&](int k) { return colSum[width - 1 - k]; });
  w.top = darkest(qy, [&](int k) { return rowSum[k]; });
  w.bottom = height - 1 - darkest(qy, [&](int k) { return rowSum[height - 1 - k]; });
}

int DeskewDetector::otsu_level(const cv::Mat& grey) {
  std::array<int64_t, 256> hist{};
  for (int y = 0; y < grey.rows; ++y) {
    const uint8_t* row = grey.ptr<uint8_t>(y);
    for (int x = 0; x < grey.cols; ++x) ++hist[row[x]];
  }
  const double total = double(grey.total());
  if (total <= 0) return 0;
  double mu = 0;
  for (int t = 0; t < 256; ++t) mu += t * (hist[t] / total);
  double w = 0, m = 0, best = 0;
  int level = 0;
  for (int t = 0; t < 256; ++t) {
    const double p = hist[t] / total;
    w += p;
    m += t * p;
    if (w <= 0 || w >= 1) continue;
    const double d = (mu - m) / (1 - w) - m / w;
    const double v = w * (1 - w) * d * d;
    if (v > best) {
      best = v;
      level = t;
    }
  }
  return level;
}

int DeskewDetector::bright_centroid(const Work& w, int& cx, int& cy) {
  const cv::Mat& g = w.grey;
  const int level = w.level;
  std::vector<int64_t> colSum(std::max(0, w.right - w.left), 0);
  std::vector<int64_t> rowSum(std::max(0, w.bottom - w.top), 0);
  for (int y = w.top; y < w.bottom; ++y) {
    const uint8_t* row = g.ptr<uint8_t>(y);
    int64_t s = 0;
    for (int x = w.left; x < w.right; ++x) {
      if (row[x] > level) {
        colSum[x - w.left] += 255;
        s += 255;
      }
    }
    rowSum[y - w.top] = s;
  }
  int64_t sx = 0, wx = 0, sy = 0, wy = 0;
  for (size_t i = 0; i < colSum.size(); ++i) {
    sx += int64_t(w.left + int(i)) * colSum[i];
    wx += colSum[i];
  }
  for (size_t i = 0; i < rowSum.size(); ++i) {
    sy += int64_t(w.top + int(i)) * rowSum[i];
    wy += rowSum[i];
  }
  if (wx == 0 || wy == 0) return kRejected;
  cx = int(sx / wx);
  cy = int(sy / wy);
  if (cx < w.left || cx > w.right) cx = (w.left + w.right) / 2;
  return kFound;
}

int DeskewDetector::grow_page_region(Work& w, int cx, int cy) {
  const cv::Mat& g = w.grey;
  const int width = g.cols, height = g.rows;
  const int level = w.level;
  uint8_t* region = w.region.data();
  std::fill(w.region.begin(), w.region.end(), 1);
  auto bright = [&](int x, int y) { return g.ptr<uint8_t>(y)[x] > level; };
  auto seed = [&](int x, int y) {
    return bright(x, y) && bright(x - 1, y) && bright(x + 1, y) && bright(x, y - 1) && bright(x, y + 1);
  };

  std::vector<int> stack;
  stack.reserve(size_t(width) * height);
  auto mark = [&](int x, int y) {
    const int i = y * width + x;
    if (region[i] == 0) return;
    region[i] = 0;
    stack.push_back(i);
  };
  if (cy > 0 && cy < height - 1) {
    for (int x = w.left + 1; x <= w.right - 2; ++x)
      if (seed(x, cy)) mark(x, cy);
  }
  if (cx > 0 && cx < width - 1) {
    for (int y = w.top + 1; y <= w.bottom - 2; ++y)
      if (seed(cx, y)) mark(cx, y);
  }
  if (stack.empty()) return kNoSeed;

  auto grow = [&](int x, int y) {
    if (x < w.left || x > w.right - 1 || y < w.top || y > w.bottom - 1) return;
    const int i = y * width + x;
    if (region[i] != 1 || !bright(x, y)) return;
    region[i] = 0;
    stack.push_back(i);
  };
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    const int x = i % width, y = i / width;
    grow(x - 1, y);
    grow(x + 1, y);
    grow(x, y - 1);
    grow(x, y + 1);
  }
  return kFound;
}

void DeskewDetector::find_page_corners(const Work& w, uint8_t label, cv::Point corners[4], float& angle) {
  const int width = w.grey.cols, height = w.grey.rows;
  const uint8_t* region = w.region.data();
  auto is = [&](int x, int y) { return region[size_t(y) * width + x] == label; };

  // Edge points: per column the first run of three label pixels from the top
  // and, only when there is one, the first from the bottom.
  std::vector<cv::Point> pts;
  pts.reserve(size_t(width) * 2);
  for (int x = 0; x < width; ++x) {
    bool found = false;
    for (int y = 0; y + 2 < height; ++y) {
      if (is(x, y) && is(x, y + 1) && is(x, y + 2)) {
        pts.emplace_back(x, y);
        found = true;
        break;
      }
    }
    if (!found) continue;
    for (int y = height - 1; y >= 2; --y) {
      if (is(x, y) && is(x, y - 1) && is(x, y - 2)) {
        pts.emplace_back(x, y);
        break;
      }
    }
  }

  cv::Point p0, p1, p2, p3;
  if (!pts.empty()) {
    // The farthest pair has both ends on the convex hull; scanning the hull's
    // points in their original order keeps the first pair of a tie.
    std::vector<int> hull;
    if (pts.size() > 2) {
      cv::convexHull(pts, hull, false, false);
      std::sort(hull.begin(), hull.end());
    } else {
      for (int i = 0; i < int(pts.size()); ++i) hull.push_back(i);
    }
    int64_t best = -1;
    for (size_t a = 0; a < hull.size(); ++a) {
      for (size_t b = a + 1; b < hull.size(); ++b) {
        const int64_t d = SquaredDistance(pts[hull[a]], pts[hull[b]]);
        if (d > best) {
          best = d;
          p0 = pts[hull[a]];
          p1 = pts[hull[b]];
        }
      }
    }
    if (hull.size() < 2) p0 = p1 = pts[0];

    // P2: the point farthest from the diagonal P0-P1 (Heron's area over d).
    const double d = std::sqrt(double(SquaredDistance(p0, p1)));
    p2 = p0;
    if (d > 0) {
      double bestHeight = 0;
      for (const cv::Point& p : pts) {
        const double g = std::sqrt(double(SquaredDistance(p, p0)));
        const double h = std::sqrt(double(SquaredDistance(p, p1)));
        const double prod = (d + g + h) * (d + g - h) * (d + h - g) * (g + h - d);
        if (prod <= 0) continue;
        const int64_t area = int64_t(std::sqrt(prod)) >> 2;
        const double value = double(area) / d;
        if (value > bestHeight) {
          bestHeight = value;
          p2 = p;
        }
      }
    }
    // P3: the point farthest from P2.
    p3 = p2;
    int64_t far = 0;
    for (const cv::Point& p : pts) {
      const int64_t dd = SquaredDistance(p, p2);
      if (dd > far) {
        far = dd;
        p3 = p;
      }
    }
  }
  corners[0] = p0;
  corners[1] = p1;
  corners[2] = p2;
  corners[3] = p3;

  fit_page_rect(w, label, corners);

  angle = page_angle(corners);
}

float DeskewDetector::page_angle(const cv::Point corners[4]) {
  // The slopes of the two long sides: from C2 to the farther end of the other
  // diagonal, and from C0 likewise.
  float sum = 0, slope = 0;
  int count = 0;
  const cv::Point q2 =
      SquaredDistance(corners[2], corners[0]) > SquaredDistance(corners[2], corners[1]) ? corners[0] : corners[1];
  if (SideSlope(corners[2], q2, slope)) {
    sum += slope;
    ++count;
  }
  const cv::Point q0 =
      SquaredDistance(corners[0], corners[2]) > SquaredDistance(corners[0], corners[3]) ? corners[2] : corners[3];
  if (SideSlope(corners[0], q0, slope)) {
    sum += slope;
    ++count;
  }
  float angle = count ? sum / float(count) : 0.0f;
  if (std::fabs(angle) > kQuarterPi) angle = angle > 0 ? angle - kHalfPi : angle + kHalfPi;
  return angle;
}

bool DeskewDetector::fit_page_rect(const Work& w, uint8_t label, cv::Point corners[4]) {
  const int width = w.grey.cols, height = w.grey.rows;
  cv::Mat mask(height, width, CV_8UC1);
  const uint8_t* region = w.region.data();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = mask.ptr<uint8_t>(y);
    const uint8_t* r = region + size_t(y) * width;
    for (int x = 0; x < width; ++x) row[x] = r[x] == label ? 255 : 0;
  }
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  const std::vector<cv::Point>* best = nullptr;
  int64_t bestArea = 0;
  for (const auto& c : contours) {
    const cv::Rect r = cv::boundingRect(c);
    if (r.x == 0 || r.y == 0 || r.x + r.width == width || r.y + r.height == height) continue;
    const int64_t area = int64_t(r.width) * r.height;
    if (area > bestArea) {
      bestArea = area;
      best = &c;
    }
  }
  if (!best) return false;
  cv::Point2f v[4];
  cv::minAreaRect(*best).points(v);
  auto trunc = [](cv::Point2f p) { return cv::Point(int(p.x), int(p.y)); };
  corners[0] = trunc(v[0]);
  corners[1] = trunc(v[2]);
  corners[2] = trunc(v[1]);
  corners[3] = trunc(v[3]);
  // The fitted vertices lie on pixel centres; the far side of each diagonal
  // takes in its last pixel.
  for (int k = 0; k < 4; k += 2) {
    cv::Point& a = corners[k];
    cv::Point& b = corners[k + 1];
    (a.x >= b.x ? a : b).x += 1;
    (a.y >= b.y ? a : b).y += 1;
  }
  return true;
}

cv::Size DeskewDetector::rotated_canvas(int width, int height, float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  return {int(std::fabs(float(height) * s) + std::fabs(float(width) * c)),
          int(std::fabs(float(height) * c) + std::fabs(float(width) * s))};
}

void DeskewDetector::canvas_box(const cv::Point corners[4], cv::Size source, float angle, int flag, int box[4]) {
  const cv::Size canvas = rotated_canvas(source.width, source.height, angle);
  const float theta = 2.0f * kPi - angle;
  const float s = std::sin(theta), c = std::cos(theta);
  const float hw = float(source.width) / 2.0f, hh = float(source.height) / 2.0f;
  const float tx = -hw * c + hh * s + float(canvas.width) / 2.0f;
  const float ty = -hw * s - hh * c + float(canvas.height) / 2.0f;
  std::array<int, 4> xs{}, ys{};
  for (int i = 0; i < 4; ++i) {
    const float x = float(corners[i].x), y = float(corners[i].y);
    xs[i] = int(x * c - y * s + tx);
    ys[i] = int(x * s + y * c + ty);
  }
  int l, t, r, b;
  if (flag == 1) {
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    l = xs[1], t = ys[1], r = xs[2], b = ys[2];
  } else {
    l = 0xFFFF, t = 0xFFFF, r = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
      l = std::min(l, xs[i]);
      t = std::min(t, ys[i]);
      r = std::max(r, xs[i]);
      b = std::max(b, ys[i]);
    }
  }
  // The +1 of the rectangle fit and the working-scale multiply can reach past
  // the canvas: keep the box on it so the cut-out can always be made.
  l = std::clamp(l, 0, canvas.width);
  t = std::clamp(t, 0, canvas.height);
  r = std::clamp(r, l, canvas.width);
  b = std::clamp(b, t, canvas.height);
  box[0] = l;
  box[1] = t;
  box[2] = r;
  box[3] = b;
}

void DeskewDetector::sort_corners(cv::Point corners[4]) {
  int sx = 0, sy = 0;
  for (int i = 0; i < 4; ++i) {
    sx += corners[i].x;
    sy += corners[i].y;
  }
  const int cx = sx / 4, cy = sy / 4;
  std::array<std::pair<float, cv::Point>, 4> keyed;
  for (int i = 0; i < 4; ++i) keyed[i] = {PolarAngle(corners[i], cx, cy), corners[i]};
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < 4; ++i) corners[i] = keyed[i].second;
}

int DeskewDetector::auto_rotate(const cv::Mat& src, float* angle, cv::Point corners[4], int box[4],
                                int flag) const {
  if (!ValidImage(src) || !angle || !corners || !box) return kBadArguments;
  return WithMemoryGuard(kOutOfMemory, [&]() -> int {
    Work w;
    if (const int r = prepare(src, w); r != kFound) return r;
    find_search_box(w);
    w.level = otsu_level(w.grey);
    if (w.level >= 1 && w.level <= 14) return kRejected;
    int cx = 0, cy = 0;
    if (const int r = bright_centroid(w, cx, cy); r != kFound) return r;
    if (const int r = grow_page_region(w, cx, cy); r != kFound) return r;

    cv::Point found[4];
    float a = 0;
    find_page_corners(w, 0, found, a);
    for (cv::Point& p : found) p *= w.scale;
    canvas_box(found, src.size(), a, flag, box);
    sort_corners(found);
    *angle = a;
    for (int i = 0; i < 4; ++i) corners[i] = found[i];
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        if (std::sqrt(double(SquaredDistance(found[i], found[j]))) < kMinCornerSeparation) return kRejected;
    return kFound;
  });
}

int DeskewDetector::image_rotate_crop(const cv::Mat& src, cv::Mat& dst, float angle, int left, int top, int right,
                                      int bottom) const {
  if (!ValidImage(src) || dst.empty()) return kCropBadArguments;
  if (left < 0 || top < 0 || right < left || bottom < top) return kCropBadArguments;
  const int width = src.cols, height = src.rows;
  const cv::Size canvas = rotated_canvas(width, height, angle);
  if (right > canvas.width || bottom > canvas.height) return kCropBadArguments;
  if (dst.cols != right - left || dst.rows != bottom - top || dst.type() != src.type()) return kCropBadArguments;
  return WithMemoryGuard(kCropOutOfMemory, [&]() -> int {
    const cv::Point2f centre(float(width / 2) + 0.5f, float(height / 2) + 0.5f);
    cv::Mat m = cv::getRotationMatrix2D(centre, double(angle) * 180.0 / kCropPi, 1.0);
    // Centre the turned image on the enlarged canvas, then warp only the box:
    // the same pixels as turning the whole canvas and copying the box out,
    // without the canvas.
    m.at<double>(0, 2) += double((canvas.width - width) / 2) - left;
    m.at<double>(1, 2) += double((canvas.height - height) / 2) - top;
    const uchar* before = dst.data;
    cv::warpAffine(src, dst, m, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    CV_Assert(dst.data == before);
    return kCropDone;
  });
}

}  // namespace scandesk::imaging
