// Rendered page fixtures with a known answer: paper under uneven light,
// camera noise, lines of text, stamps and punch holes.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace pageview_test {

// Paper brightening from `left` to `right` (grey levels), slightly yellow.
inline cv::Mat Paper(int w, int h, int left = 190, int right = 245) {
  cv::Mat page(h, w, CV_8UC3);
  for (int x = 0; x < w; ++x) {
    const int v = left + (right - left) * x / std::max(1, w - 1);
    page.col(x).setTo(cv::Scalar(v - 15, v, v));
  }
  return page;
}

inline void AddNoise(cv::Mat& page, double sigma, unsigned seed = 7) {
  cv::RNG rng(seed);
  cv::Mat noise(page.size(), CV_16SC3);
  rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
  cv::Mat wide;
  page.convertTo(wide, CV_16SC3);
  wide += noise;
  wide.convertTo(page, CV_8UC3);
}

// Lines of text in `ink`; `mask` (optional) gets the ink's pixels.
inline void Text(cv::Mat& page, const cv::Scalar& ink, cv::Mat* mask = nullptr, int top = 80) {
  cv::Mat m = cv::Mat::zeros(page.size(), CV_8U);
  for (int y = top, i = 0; y < page.rows - 60; y += 50, ++i) {
    const char* line = i % 2 ? "Invoice 2041: 12 boxes, paid" : "Delivery note No. 88317 AB";
    cv::putText(m, line, cv::Point(120, y), cv::FONT_HERSHEY_SIMPLEX, 0.9, cv::Scalar(255), 2, cv::LINE_8);
  }
  page.setTo(ink, m);
  if (mask) *mask = m;
}

}  // namespace pageview_test
