// The virtual camera: plays a folder of page images as a live camera, at
// the requested resolution and the frame rate it reports, each image
// standing for a while before the next one comes. Images that do not decode
// are skipped; a folder with none readable ends the stream.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "vx/FrameSource.h"

namespace vx {

class VirtualCamera final : public FrameSource {
 public:
  // The sizes it offers in every format, largest first.
  static const std::vector<Resolution>& Sizes();

  VirtualCamera(std::string folder, int msPerImage, int frameRate);

  std::string DisplayName() const override;
  std::string FriendlyName() const override;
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
  // The page for this moment at `size`; false when no image is readable.
  bool Page(Resolution size, cv::Mat& out);

  const std::string folder_;
  const int msPerImage_;
  const int frameRate_;
  std::atomic<bool> gone_{false};
  std::vector<std::string> files_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
  Resolution size_;
  std::mutex mutex_;  // the caches below and the control values
  std::vector<cv::Mat> scaled_;  // per file, at size_; empty until decoded
  std::vector<bool> unreadable_;
  int exposure_ = -6, focus_ = 128;
  bool exposureAuto_ = true, focusAuto_ = true;
};

}  // namespace vx
