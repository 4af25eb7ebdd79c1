// Fitting and smoothing of sampled curves (page edges, text-line profiles,
// sheet heights): least-squares polynomials with outlier rejection and a
// moving average.
#pragma once

#include <cstddef>
#include <vector>

namespace pageview::flatten {

struct Poly {
  std::vector<double> c;  // c[0] + c[1] x + c[2] x^2 ...
  double operator()(double x) const {
    double y = 0;
    for (std::size_t i = c.size(); i-- > 0;) y = y * x + c[i];
    return y;
  }
};

// Fits y(x) of the given degree (lowered when there are too few points);
// two further rounds drop points farther than 3 median deviations. Empty
// input gives the zero polynomial.
Poly RobustPolyfit(const std::vector<double>& x, const std::vector<double>& y, int degree);

// Median of the values (0 for none).
float Median(std::vector<float> v);

// Moving average over a window of 2 * radius + 1, shortened at the ends.
std::vector<float> MovingAverage(const std::vector<float>& v, int radius);

}  // namespace pageview::flatten
