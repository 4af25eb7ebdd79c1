// An open camera: its source and the preview thread that reads frames from
// it and hands each one to the frame callback. The thread holds the device
// alive while it runs, so a release from any thread never frees it under
// the running loop.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "vx/FrameSource.h"
#include "vx/PreviewTapFunction.h"
#include "vx/vxTypes.h"

namespace vx {

class Device : public std::enable_shared_from_this<Device> {
 public:
  Device(int index, std::unique_ptr<FrameSource> source);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  int index() const { return index_; }
  FrameSource& source() { return *source_; }

  // Idempotent while the preview runs; resumes a paused one.
  bool StartPreview(vxFrameCallback callback, void* user, int resolutionIndex, int format);
  void PausePreview();
  // Returns once the frame callback has run for the last time (at once on
  // the preview thread itself), also while another thread is stopping it.
  void StopPreview();
  // Stops the preview for good: a later start is refused.
  void Release();
  // A still: the next preview frame while streaming, else the source's own.
  cv::Mat GrabStill();

  // Further readers of the preview (vx/PreviewTap.h). RemoveTap returns once
  // the tap no longer runs; it must not be called from a tap.
  using FrameTap = PreviewTap;
  int AddTap(FrameTap tap);
  void RemoveTap(int id);

 private:
  void Loop(std::shared_ptr<Device> self);

  const int index_;
  std::unique_ptr<FrameSource> source_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  bool streaming_ = false;  // thread started and not yet ended
  bool paused_ = false;
  bool stop_ = false;
  bool released_ = false;
  vxFrameCallback callback_ = nullptr;
  void* user_ = nullptr;
  bool stillWanted_ = false;
  bool stillDone_ = false;
  cv::Mat still_;
  std::mutex tapMutex_;  // held while the taps run
  std::map<int, FrameTap> taps_;
  int nextTap_ = 1;
};

}  // namespace vx
