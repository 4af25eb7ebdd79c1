// One camera as the runtime drives it: what it offers, a frame stream, a
// still and its controls. Implemented by the V4L2 camera and the virtual
// camera. A source is used by one device handle; Read runs on the preview
// thread while the control calls come from others.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace vx {

struct Resolution {
  int width = 0;
  int height = 0;
  bool operator==(const Resolution&) const = default;
};

// Largest area first, duplicates removed.
void SortLargestFirst(std::vector<Resolution>& list);

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual std::string DisplayName() const = 0;
  virtual std::string FriendlyName() const = 0;
  // Mask of VX_FORMAT_* bits, -1 when the device cannot be asked.
  virtual int SubtypeMask() const = 0;
  virtual std::vector<Resolution> Resolutions(int format) const = 0;
  virtual int FrameRate() const = 0;
  // Starts streaming; false (with the cause logged) when the device refuses.
  virtual bool Open(int format, Resolution size) = 0;
  // The next frame, 8-bit BGR; false when the stream ended (device lost).
  // frame is empty or holds pixels nothing else refers to: they may be
  // filled again.
  virtual bool Read(cv::Mat& frame) = 0;
  virtual void Close() = 0;
  // One still frame while not streaming.
  virtual bool Grab(cv::Mat& frame) = 0;
  virtual int GetControl(int control, int what) = 0;
  virtual int SetControl(int control, int value, int automatic) = 0;
  // The device was unplugged: Read and Grab fail from now on.
  virtual void MarkGone() = 0;
  virtual bool IsGone() const = 0;
};

}  // namespace vx
