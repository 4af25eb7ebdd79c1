// A V4L2 camera: frames through OpenCV's V4L2 capture, and what OpenCV
// cannot report (formats, frame sizes, control ranges) through ioctls on a
// second descriptor of the same node.
#pragma once

#include <opencv2/videoio.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "vx/FrameSource.h"

namespace vx {

// The V4L2 pixel format of a format code (1, 2, 4), 0 for any other code.
uint32_t PixelFormatOf(int format);
// The format code of a V4L2 pixel format, 0 when it has none.
int FormatOf(uint32_t pixelFormat);
// Exposure: the runtime speaks log2 seconds, V4L2 units of 100 microseconds.
int ExposureToV4l2(int log2Seconds);
int ExposureFromV4l2(int units);

class V4l2Camera final : public FrameSource {
 public:
  V4l2Camera(std::string node, std::string vendorId, std::string productId, std::string product);
  ~V4l2Camera() override;

  std::string DisplayName() const override;
  std::string FriendlyName() const override { return product_; }
  int SubtypeMask() const override;
  std::vector<Resolution> Resolutions(int format) const override;
  int FrameRate() const override { return frameRate_; }
  bool Open(int format, Resolution size) override;
  bool Read(cv::Mat& frame) override;
  void Close() override;
  bool Grab(cv::Mat& frame) override;
  int GetControl(int control, int what) override;
  int SetControl(int control, int value, int automatic) override;
  void MarkGone() override { gone_ = true; }
  bool IsGone() const override { return gone_; }

 private:
  void Enumerate();
  bool QueryRange(uint32_t id, int& minimum, int& maximum);
  bool GetValue(uint32_t id, int& value);
  bool SetValue(uint32_t id, int value);

  const std::string node_, vendorId_, productId_, product_;
  int fd_ = -1;
  int frameRate_ = 30;
  std::map<int, std::vector<Resolution>> sizes_;  // by format code
  cv::VideoCapture capture_;
  std::atomic<bool> gone_{false};
  std::mutex controlMutex_;
};

}  // namespace vx
