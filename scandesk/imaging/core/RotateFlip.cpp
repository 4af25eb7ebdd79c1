#include "imaging/core/RotateFlip.h"

#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "imaging/core/QuarterTurn.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/passes/JpegCodec.h"

namespace imaging {
namespace {

// Lays decoded JPEG strips straight into the turned page, so that the
// unturned page never exists as a whole.
class TurningSink final : public pageview::JpegRowSink {
 public:
  explicit TurningSink(bool clockwise) : clockwise_(clockwise) {}
  bool Begin(int width, int height) override {
    width_ = width;
    height_ = height;
    turned.create(width, height, CV_8UC3);
    return true;
  }
  void Rows(int first, int count, const unsigned char* rows, size_t step) override {
    // Each worker fills a band of the turned page's rows.
    cv::parallel_for_(cv::Range(0, width_), [&](const cv::Range& r) {
      for (int x = r.start; x < r.end; ++x) {
        // Clockwise: (x, y) goes to row x, column h - 1 - y; else to row
        // w - 1 - x, column y.
        auto* out = turned.ptr<cv::Vec3b>(clockwise_ ? x : width_ - 1 - x);
        const unsigned char* p = rows + 3 * static_cast<size_t>(x);
        for (int i = 0; i < count; ++i, p += step)
          out[clockwise_ ? height_ - 1 - (first + i) : first + i] = cv::Vec3b(p[0], p[1], p[2]);
      }
    }, 8);
  }
  cv::Mat turned;

 private:
  bool clockwise_;
  int width_ = 0, height_ = 0;
};

void TurnImageFile(const std::string& path, bool clockwise) {
  const std::string bytes = pageview::ReadFileBytes(path);
  if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8) {
    TurningSink sink(clockwise);
    pageview::Resolution resolution;
    const auto result = pageview::DecodeJpegRows(bytes, &resolution, sink);
    if (result == pageview::JpegDecodeResult::kBroken) return;
    if (result == pageview::JpegDecodeResult::kOk) {
      std::swap(resolution.x, resolution.y);
      pageview::SaveImageFile(path, sink.turned, resolution);
      return;
    }
  }
  pageview::LoadedImage page = pageview::DecodeImage(bytes);
  if (page.image.empty()) return;
  cv::Mat turned;
  TurnQuarter(page.image, turned, clockwise);
  page.image.release();
  std::swap(page.resolution.x, page.resolution.y);
  pageview::SaveImageFile(path, turned, page.resolution);
}

// Flips and half turns work in place: a second 16 MP buffer costs as much
// as the flip itself.
void FlipImageFile(const std::string& path, int flipCode) {
  pageview::LoadedImage page = pageview::LoadImageFile(path);
  if (page.image.empty()) return;
  cv::flip(page.image, page.image, flipCode);
  pageview::SaveImageFile(path, page.image, page.resolution);
}

}  // namespace

cv::Mat RotateImageByAngle(const cv::Mat& image, double degrees) {
  if (image.empty()) return {};
  const double turns = degrees / 90.0;
  if (turns == std::floor(turns)) {
    cv::Mat out;
    switch (((static_cast<long long>(turns) % 4) + 4) % 4) {
      case 0: return image.clone();
      case 1: TurnQuarter(image, out, false); return out;
      case 2: cv::rotate(image, out, cv::ROTATE_180); return out;
      default: TurnQuarter(image, out, true); return out;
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
  TurnImageFile(path, false);
}

void RotateImageFile270(const std::string& path) {
  TurnImageFile(path, true);
}

void RotateImageFile180(const std::string& path) {
  FlipImageFile(path, -1);
}

void FlipImageFileVertical(const std::string& path) {
  FlipImageFile(path, 0);
}

void FlipImageFileHorizontal(const std::string& path) {
  FlipImageFile(path, 1);
}

}  // namespace imaging
