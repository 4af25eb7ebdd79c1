/*
 * Fits polynomials by least squares and refits them without outliers. RobustPolyfit holds the
 * flags that tell Fit which points to use, and rebuilds them each round from all points, so a
 * dropped point can return.
 */
#include "flatten/Polyfit.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace pageview::flatten {
namespace {

Poly Fit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<uint8_t>& use, int degree) {
  int n = 0;
  for (uint8_t u : use) n += u;
  // Three used points allow at most degree 2; with none the degree becomes -1 and the zero
  // polynomial is returned.
  degree = std::min(degree, n - 1);
  Poly p;
  if (degree < 0) {
    p.c = {0.0};
    return p;
  }
  cv::Mat a(n, degree + 1, CV_64F), b(n, 1, CV_64F);
  int row = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!use[i]) continue;
    double v = 1;
    for (int k = 0; k <= degree; ++k, v *= x[i]) a.at<double>(row, k) = v;
    b.at<double>(row, 0) = y[i];
    ++row;
  }
  cv::Mat c;
  // SVD still gives a solution when repeated x values make the columns dependent.
  cv::solve(a, b, c, cv::DECOMP_SVD);
  p.c.assign(c.begin<double>(), c.end<double>());
  return p;
}

}  // namespace

Poly RobustPolyfit(const std::vector<double>& x, const std::vector<double>& y, int degree) {
  std::vector<uint8_t> use(x.size(), 1);
  Poly p = Fit(x, y, use, degree);
  for (int round = 0; round < 2 && x.size() > size_t(degree) + 2; ++round) {
    std::vector<double> dev(x.size());
    for (size_t i = 0; i < x.size(); ++i) dev[i] = std::fabs(y[i] - p(x[i]));
    std::vector<double> sorted = dev;
    std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
    // The factor 1.4826 scales a median deviation to a standard deviation for normal noise: a
    // median of 2 gives a limit of about 8.9. The floor of 1 keeps a near-perfect fit from
    // rejecting tiny deviations.
    const double limit = std::max(1.0, 3.0 * 1.4826 * sorted[sorted.size() / 2]);
    for (size_t i = 0; i < x.size(); ++i) use[i] = dev[i] <= limit;
    p = Fit(x, y, use, degree);
  }
  return p;
}

// Taken by value because the selection reorders it. An even count gives the upper middle value: 3
// for 1, 2, 3, 4.
float Median(std::vector<float> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

std::vector<float> MovingAverage(const std::vector<float>& v, int radius) {
  std::vector<float> out(v.size());
  const int n = int(v.size());
  for (int i = 0; i < n; ++i) {
    double s = 0;
    int c = 0;
    for (int j = std::max(0, i - radius); j <= std::min(n - 1, i + radius); ++j) {
      s += v[size_t(j)];
      ++c;
    }
    out[size_t(i)] = float(s / c);
  }
  return out;
}

}  // namespace pageview::flatten
