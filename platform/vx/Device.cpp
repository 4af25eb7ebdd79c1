#include "vx/Device.h"

#include <algorithm>
#include <chrono>

#include "vx/ImageStore.h"
#include "vx/Log.h"

namespace vx {

Device::Device(int index, std::unique_ptr<FrameSource> source)
    : index_(index), source_(std::move(source)) {}

Device::~Device() {
  if (thread_.joinable()) {
    // The last reference went with the preview thread itself.
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();
    else
      thread_.join();
  }
  source_->Close();
}

bool Device::StartPreview(vxFrameCallback callback, void* user, int resolutionIndex, int format) {
  std::unique_lock lock(mutex_);
  if (released_) return false;
  if (streaming_ && !stop_) {
    paused_ = false;
    wake_.notify_all();
    return true;
  }
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) return false;
  // A stream that ended by itself, or one another thread is stopping.
  stop_ = true;
  wake_.notify_all();
  if (thread_.joinable()) {
    std::thread ended = std::move(thread_);
    lock.unlock();
    ended.join();
    lock.lock();
  }
  wake_.wait(lock, [&] { return !streaming_; });
  if (released_ || thread_.joinable()) return false;
  const int mask = source_->SubtypeMask();
  if (mask <= 0) return false;
  if ((mask & format) == 0 || (format & (format - 1)) != 0) format = mask & -mask;
  const std::vector<Resolution> sizes = source_->Resolutions(format);
  if (sizes.empty()) return false;
  const int i = std::clamp(resolutionIndex, 0, static_cast<int>(sizes.size()) - 1);
  if (!source_->Open(format, sizes[static_cast<size_t>(i)])) return false;
  callback_ = callback;
  user_ = user;
  streaming_ = true;
  paused_ = false;
  stop_ = false;
  thread_ = std::thread(&Device::Loop, this, shared_from_this());
  return true;
}

void Device::PausePreview() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void Device::StopPreview() {
  std::unique_lock lock(mutex_);
  stop_ = true;
  wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) return;
  if (thread_.joinable()) {
    std::thread running = std::move(thread_);
    lock.unlock();
    running.join();
    lock.lock();
  }
  // Another thread may be joining it: wait for the loop's end either way.
  wake_.wait(lock, [&] { return !streaming_; });
  source_->Close();
}

void Device::Release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  StopPreview();
}

void Device::Loop(std::shared_ptr<Device> self) {
  int ordinal = 0;
  // The frame's pixels come back after the callback unless someone kept
  // them, and the next frame is read into them: fresh pages for every frame
  // cost more than the frame itself.
  cv::Mat frame;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !paused_ || stillWanted_; });
      if (stop_) break;
    }
    const bool read = source_->Read(frame);
    const auto readAt = std::chrono::steady_clock::now();
    if (!read) {
      Log("preview of device %d stopped: the camera delivers no more frames", index_);
      break;
    }
    {
      std::lock_guard lock(mutex_);
      // A frame read just before an unplug is not handed out as a still.
      if (stillWanted_ && !source_->IsGone()) {
        still_ = frame.clone();
        stillWanted_ = false;
        stillDone_ = true;
        wake_.notify_all();
      }
      if (paused_ || stop_) continue;
    }
    {
      std::lock_guard taps(tapMutex_);
      for (auto& [id, tap] : taps_) tap(frame, readAt);
    }
    ++ordinal;
    const int event = ordinal == 10 || ordinal == 30 || ordinal == 50 ? ordinal : 0;
    const int image = AddImage(std::move(frame));
    if (image != 0 && callback_ != nullptr) callback_(0, image, event, user_);
    frame = TakeImage(image);
  }
  std::lock_guard lock(mutex_);
  streaming_ = false;
  stillDone_ = true;  // a waiting still grab ends empty
  wake_.notify_all();
}

int Device::AddTap(FrameTap tap) {
  std::lock_guard lock(tapMutex_);
  const int id = nextTap_++;
  taps_.emplace(id, std::move(tap));
  return id;
}

void Device::RemoveTap(int id) {
  std::lock_guard lock(tapMutex_);
  taps_.erase(id);
}

cv::Mat Device::GrabStill() {
  std::unique_lock lock(mutex_);
  if (streaming_ && !stop_) {
    still_.release();
    stillDone_ = false;
    stillWanted_ = true;
    wake_.notify_all();
    wake_.wait_for(lock, std::chrono::seconds(3), [&] { return stillDone_ || source_->IsGone(); });
    stillWanted_ = false;
    if (source_->IsGone()) still_.release();
    cv::Mat out = std::move(still_);
    still_.release();
    return out;
  }
  lock.unlock();
  cv::Mat frame;
  if (!source_->Grab(frame)) return {};
  return frame;
}

}  // namespace vx
