// Line images as a hand-held 12 to 20 MP photo gives them after cropping: a
// slight roll, uneven light, camera blur, sensor noise and a JPEG round trip,
// on a grey image (white paper, dark ink), for the recogniser benchmarks.
#pragma once

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

namespace bench {

inline void PhotoLike(cv::Mat& grey, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> roll(-2.0, 2.0);
  const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(grey.cols / 2.0f, grey.rows / 2.0f), roll(rng), 1.0);
  cv::warpAffine(grey, grey, turn, grey.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  // Light falling off from one side by up to a quarter of the paper's level.
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x) {
      const double shade = 1.0 - 0.25 * x / std::max(1, grey.cols - 1);
      grey.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(grey.at<uint8_t>(y, x) * shade);
    }
  cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.8);
  std::normal_distribution<double> noise(0.0, 8.0);
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x)
      grey.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(grey.at<uint8_t>(y, x) + noise(rng));
  std::vector<uint8_t> jpeg;
  cv::imencode(".jpg", grey, jpeg, {cv::IMWRITE_JPEG_QUALITY, 75});
  grey = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
}

// Ink where the grey lies below the mean of its neighbourhood by a margin
// well above the noise:
// the binarisation a photo with uneven light needs.
inline cv::Mat InkOfPhoto(const cv::Mat& grey) {
  cv::Mat ink;
  cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 41, 40);
  return ink;  // 0 ink, 255 paper
}

}  // namespace bench
