#include "imaging/core/RotateFlip.h"

#include <cmath>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "pageview/passes/ImageFile.h"

namespace imaging {
namespace {

// Rewrites the file with `transform` applied; quarter turns swap the
// stamp's two resolutions with the axes.
void TransformImageFile(const std::string& path, bool swapsAxes, const std::function<void(const cv::Mat&, cv::Mat&)>& transform) {
  pageview::LoadedImage page = pageview::LoadImageFile(path);
  if (page.image.empty()) return;
  cv::Mat result;
  transform(page.image, result);
  page.image.release();
  if (swapsAxes) std::swap(page.resolution.x, page.resolution.y);
  pageview::SaveImageFile(path, result, page.resolution);
}

}  // namespace

cv::Mat RotateImageByAngle(const cv::Mat& image, double degrees) {
  if (image.empty()) return {};
  const double turns = degrees / 90.0;
  if (turns == std::floor(turns)) {
    cv::Mat out;
    switch (((static_cast<long long>(turns) % 4) + 4) % 4) {
      case 0: return image.clone();
      case 1: cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE); return out;
      case 2: cv::rotate(image, out, cv::ROTATE_180); return out;
      default: cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE); return out;
    }
  }
  const double r = degrees * 3.141592653589793 / 180.0;
  const double s = std::sin(r), c = std::cos(r);
  const int w = image.cols, h = image.rows;
  const int nw = static_cast<int>(h * std::abs(s) + w * std::abs(c));
  const int nh = static_cast<int>(w * std::abs(s) + h * std::abs(c));
  // Pixel centres map onto pixel centres: the page's middle lands on the
  // new canvas's middle, with no half-pixel drift.
  cv::Mat m = cv::getRotationMatrix2D(cv::Point2f((w - 1) / 2.0f, (h - 1) / 2.0f), degrees, 1.0);
  m.at<double>(0, 2) += (nw - w) / 2.0;
  m.at<double>(1, 2) += (nh - h) / 2.0;
  cv::Mat out;
  cv::warpAffine(image, out, m, cv::Size(nw, nh), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
  return out;
}

void RotateImageFile90(const std::string& path) {
  TransformImageFile(path, true, [](const cv::Mat& in, cv::Mat& out) { cv::rotate(in, out, cv::ROTATE_90_COUNTERCLOCKWISE); });
}

void RotateImageFile270(const std::string& path) {
  TransformImageFile(path, true, [](const cv::Mat& in, cv::Mat& out) { cv::rotate(in, out, cv::ROTATE_90_CLOCKWISE); });
}

void RotateImageFile180(const std::string& path) {
  TransformImageFile(path, false, [](const cv::Mat& in, cv::Mat& out) { cv::rotate(in, out, cv::ROTATE_180); });
}

void FlipImageFileVertical(const std::string& path) {
  TransformImageFile(path, false, [](const cv::Mat& in, cv::Mat& out) { cv::flip(in, out, 0); });
}

void FlipImageFileHorizontal(const std::string& path) {
  TransformImageFile(path, false, [](const cv::Mat& in, cv::Mat& out) { cv::flip(in, out, 1); });
}

}  // namespace imaging
