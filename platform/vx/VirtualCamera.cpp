/*
 * Chooses the image from the time since construction, not from a frame count, so a slow reader
 * skips pages instead of delaying them. Read waits until next_ and has Page find, decode and scale
 * the image; Grab takes the same path at the largest size, without waiting. Scaled images are
 * cached per file for the size last given to Open, which empties the cache when that size changes.
 * Open must come before Read, as it sets the size and the first due time. Control values are only
 * stored and do not alter the picture.
 */
#include "vx/VirtualCamera.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "vx/Log.h"
#include "vx/vxTypes.h"

namespace vx {
namespace {

constexpr int kBufferedFrames = 3;

bool IsImageName(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // plain char can hold for non-ASCII letters.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp" || ext == ".tif" ||
         ext == ".tiff";
}

}  // namespace

const std::vector<Resolution>& VirtualCamera::Sizes() {
  static const std::vector<Resolution> sizes = {
      {2592, 1944}, {2048, 1536}, {1920, 1080}, {1600, 1200}, {1280, 960},
      {1280, 720},  {1024, 768},  {800, 600},   {640, 480}};
  return sizes;
}

// Both numbers are divisors later on, so neither may be 0: Page divides by msPerImage_, Read by
// frameRate_.
VirtualCamera::VirtualCamera(std::string folder, int msPerImage, int frameRate)
    : folder_(std::move(folder)), msPerImage_(std::max(1, msPerImage)),
      frameRate_(std::clamp(frameRate, 1, 120)) {
  // With an error code, a folder that cannot be opened yields no entries instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
    if (entry.is_regular_file(ec) && IsImageName(entry.path())) files_.push_back(entry.path().string());
  // Directory order is unspecified; sorting fixes the page order. It compares characters, so
  // "10.png" comes before "2.png".
  std::sort(files_.begin(), files_.end());
  if (files_.empty()) Log("virtual camera: no images in %s", folder_.c_str());
  // Both vectors run parallel to files_ and share its index, so the file list must not change
  // after this.
  scaled_.resize(files_.size());
  unreadable_.assign(files_.size(), false);
  start_ = std::chrono::steady_clock::now();
}

std::string VirtualCamera::DisplayName() const { return "virtual#vid_0000&pid_0000&#vx-virtual"; }
std::string VirtualCamera::FriendlyName() const { return "Virtual Camera"; }
int VirtualCamera::SubtypeMask() const { return VX_FORMAT_YUYV | VX_FORMAT_MJPEG; }

// Accepts exactly one known format. A single bit ANDed with itself minus one is 0; for a combined
// 3, 3 & 2 leaves 2 and the list is empty.
std::vector<Resolution> VirtualCamera::Resolutions(int format) const {
  return (format & SubtypeMask()) != 0 && (format & (format - 1)) == 0 ? Sizes()
                                                                         : std::vector<Resolution>{};
}

bool VirtualCamera::Open(int format, Resolution size) {
  if (gone_) return false;
  std::lock_guard lock(mutex_);
  // Cached images are only valid for size_, so a new size clears them; reopening at the same size
  // keeps them. Marks for undecodable files stay either way.
  if (!(size == size_)) std::fill(scaled_.begin(), scaled_.end(), cv::Mat());
  size_ = size;
  // Due at once, so the first Read does not wait.
  next_ = std::chrono::steady_clock::now();
  return true;
}

bool VirtualCamera::Page(Resolution size, cv::Mat& out) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start_)
                           .count();
  const size_t n = files_.size();
  if (n == 0) return false;
  std::lock_guard lock(mutex_);
  // With three images of 2000 ms each, 7000 ms gives 7000 / 2000 = 3, and 3 % 3 is image 0 again.
  const size_t first = static_cast<size_t>(elapsed / msPerImage_) % n;
  // Starts at the image now due and goes round once, so the next readable one stands in for one
  // that cannot be decoded.
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (first + k) % n;
    if (unreadable_[i]) continue;
    // A Grab at another size than the stream's goes past the cache, which would otherwise mix
    // sizes.
    const bool cached = size == size_;
    cv::Mat& slot = scaled_[i];
    if (!cached || slot.empty()) {
      cv::Mat decoded = cv::imread(files_[i], cv::IMREAD_COLOR);
      if (decoded.empty()) {
        Log("virtual camera: cannot decode %s, skipped", files_[i].c_str());
        unreadable_[i] = true;
        continue;
      }
      // Scaling fills exactly the requested size, so an image of other proportions is stretched.
      cv::Mat scaled;
      if (decoded.cols == size.width && decoded.rows == size.height)
        scaled = std::move(decoded);
      else
        cv::resize(decoded, scaled, cv::Size(size.width, size.height), 0, 0, cv::INTER_AREA);
      if (!cached) {
        // Nothing else holds this image, so it can be handed over without the copy a cached one
        // needs.
        out = std::move(scaled);
        return true;
      }
      slot = std::move(scaled);
    }
    // A copy: a frame's user may draw into it, the cache stays as decoded.
    slot.copyTo(out);
    return true;
  }
  return false;
}

bool VirtualCamera::Read(cv::Mat& frame) {
  if (gone_) return false;
  const auto period = std::chrono::microseconds(1'000'000 / frameRate_);
  std::this_thread::sleep_until(next_);
  // Frames keep the camera's clock: a consumer a little late gets the few
  // frames a camera's buffers hold at once; one slower than the frame rate
  // gets the frames it can take, never a longer backlog.
  const auto now = std::chrono::steady_clock::now();
  // At 30 frames per second a period is 33333 µs, so next_ falls at most about 100 ms behind,
  // however late the reader comes.
  next_ = std::max(next_ + period, now - kBufferedFrames * period);
  // The camera may have been marked gone during the sleep.
  if (gone_) return false;
  if (!Page(size_, frame)) {
    Log("virtual camera: no readable images in %s", folder_.c_str());
    return false;
  }
  return true;
}

// There is no device to release, and the scaled images stay for the next Open.
void VirtualCamera::Close() {}

// Needs no Open, and leaves the size and timing of a running stream alone.
bool VirtualCamera::Grab(cv::Mat& frame) {
  if (gone_) return false;
  return Page(Sizes().front(), frame);
}

// A request that is not automatic, minimum or maximum gets the current value. The ranges repeat
// the limits SetControl clamps to, so the two must change together.
int VirtualCamera::GetControl(int control, int what) {
  std::lock_guard lock(mutex_);
  if (control == VX_CONTROL_EXPOSURE) {
    if (what == VX_CONTROL_AUTOMATIC) return exposureAuto_ ? 1 : 0;
    return what == VX_CONTROL_MIN ? -14 : what == VX_CONTROL_MAX ? -3 : exposure_;
  }
  if (control == VX_CONTROL_FOCUS) {
    if (what == VX_CONTROL_AUTOMATIC) return focusAuto_ ? 1 : 0;
    return what == VX_CONTROL_MIN ? 0 : what == VX_CONTROL_MAX ? 255 : focus_;
  }
  return 0;
}

// Automatic mode keeps the last value: the camera has no lens to move.
int VirtualCamera::SetControl(int control, int value, int automatic) {
  std::lock_guard lock(mutex_);
  if (control == VX_CONTROL_EXPOSURE) {
    exposureAuto_ = automatic != 0;
    // A value out of range is pulled in and still reported as success: -20 is stored as -14.
    if (!automatic) exposure_ = std::clamp(value, -14, -3);
    return 1;
  }
  if (control == VX_CONTROL_FOCUS) {
    focusAuto_ = automatic != 0;
    if (!automatic) focus_ = std::clamp(value, 0, 255);
    return 1;
  }
  return 0;
}

}  // namespace vx
