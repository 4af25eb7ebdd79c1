/*
 * Serves one camera node over two descriptors: fd_, opened in the constructor and held until
 * destruction, carries the format queries and control ioctls, while capture_ is opened and
 * released around a stream. Construction fills the size table that SubtypeMask, Resolutions and
 * Grab read, and the frame rate that Open asks for. A stream runs Open, Read, Close; Grab does
 * that whole sequence itself. Once gone_ is set, Open, Read and Grab fail at once, while control
 * calls still go to the driver. Control calls share controlMutex_, which the stream side does not
 * take.
 */
#include "vx/V4l2Camera.h"

#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "vx/Log.h"
#include "vx/vxTypes.h"

namespace vx {
namespace {

// A signal can interrupt an ioctl before it has done its work, so the call is repeated; a -1 from
// here is therefore a real failure, with errno telling which.
int Ioctl(int fd, unsigned long request, void* arg) {
  int r;
  do r = ioctl(fd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

}  // namespace

uint32_t PixelFormatOf(int format) {
  switch (format) {
    case VX_FORMAT_YUYV: return V4L2_PIX_FMT_YUYV;
    case VX_FORMAT_MJPEG: return V4L2_PIX_FMT_MJPEG;
    case VX_FORMAT_NV12: return V4L2_PIX_FMT_NV12;
    default: return 0;
  }
}

// Searches PixelFormatOf backwards, so the two mappings cannot drift apart. V4L2's JPEG is
// accepted too and shares the MJPEG code, so PixelFormatOf does not give it back.
int FormatOf(uint32_t pixelFormat) {
  for (int f : {VX_FORMAT_YUYV, VX_FORMAT_MJPEG, VX_FORMAT_NV12})
    if (PixelFormatOf(f) == pixelFormat) return f;
  if (pixelFormat == V4L2_PIX_FMT_JPEG) return VX_FORMAT_MJPEG;
  return 0;
}

// For example -6 is 1/64 s, 156.25 units, rounded to 156. From -15 down the rounding would give 0,
// so the result is held at 1.
int ExposureToV4l2(int log2Seconds) {
  const double units = std::ldexp(1.0, log2Seconds) * 10000.0;
  return static_cast<int>(std::max(1.0, std::round(units)));
}

// Zero and negative units have no logarithm and map to -14, the bottom of the scale. 156 units
// give log2(0.0156), about -6.002, and so -6 again.
int ExposureFromV4l2(int units) {
  if (units <= 0) return -14;
  return static_cast<int>(std::lround(std::log2(units / 10000.0)));
}

// Orders by area, then by width: 1600x900 comes before 1200x1200, though both have 1440000 pixels.
// The products are 64-bit so that large driver values do not overflow an int.
void SortLargestFirst(std::vector<Resolution>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
    const long long aa = 1LL * a.width * a.height, bb = 1LL * b.width * b.height;
    return aa != bb ? aa > bb : a.width > b.width;
  });
  // std::unique removes only neighbours, so this has to follow the sort, which brings equal sizes
  // together.
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

V4l2Camera::V4l2Camera(std::string node, std::string vendorId, std::string productId,
                       std::string product)
    : node_(std::move(node)), vendorId_(std::move(vendorId)), productId_(std::move(productId)),
      product_(std::move(product)) {
  fd_ = ::open(node_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // A node that does not open still leaves a usable object: fd_ stays -1, SubtypeMask reports -1
  // and the control calls fail without an ioctl.
  if (fd_ < 0) {
    Log("camera %s: cannot open (%s)", node_.c_str(), std::strerror(errno));
    return;
  }
  Enumerate();
}

V4l2Camera::~V4l2Camera() {
  Close();
  if (fd_ >= 0) ::close(fd_);
}

// The driver numbers its formats and sizes from 0 and fails the ioctl past the last one, which is
// what ends both loops. Needs an open fd_.
void V4l2Camera::Enumerate() {
  v4l2_fmtdesc desc{};
  desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (desc.index = 0; Ioctl(fd_, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
    const int format = FormatOf(desc.pixelformat);
    if (format == 0) continue;
    // Two pixel formats with the same code, MJPEG and JPEG, append to one list; sorting afterwards
    // merges them and drops repeats.
    std::vector<Resolution>& list = sizes_[format];
    v4l2_frmsizeenum size{};
    size.pixel_format = desc.pixelformat;
    for (size.index = 0; Ioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
      if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        list.push_back({static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
      } else {
        // Stepwise and continuous ranges: offer both ends.
        list.push_back({static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height)});
        list.push_back({static_cast<int>(size.stepwise.min_width), static_cast<int>(size.stepwise.min_height)});
        // A range is described completely by its first entry, so there is no further index to ask
        // for.
        break;
      }
    }
    SortLargestFirst(list);
    // Each format left in the map has at least one size. Grab calls front() on such a list without
    // a check, and SubtypeMask offers each key as a format.
    if (list.empty()) sizes_.erase(format);
  }
  // The driver reports the time per frame, so the rate is the inverted fraction in whole numbers:
  // 1/30 gives 30, 1001/30000 gives 29. Intervals longer than a second come out as 0 and fall back
  // to 30.
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Ioctl(fd_, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator != 0)
    frameRate_ = static_cast<int>(parm.parm.capture.timeperframe.denominator /
                                  parm.parm.capture.timeperframe.numerator);
  if (frameRate_ <= 0) frameRate_ = 30;
}

// The node has to stay last, after the final '#': the property page cuts the name there to open
// the node again.
std::string V4l2Camera::DisplayName() const {
  return "usb#vid_" + vendorId_ + "&pid_" + productId_ + "&#" + node_;
}

// Format codes are single bits, so they combine by OR. -1 means the node did not open, 0 that it
// offers no format known here.
int V4l2Camera::SubtypeMask() const {
  if (fd_ < 0) return -1;
  int mask = 0;
  for (const auto& [format, list] : sizes_) mask |= format;
  return mask;
}

std::vector<Resolution> V4l2Camera::Resolutions(int format) const {
  auto it = sizes_.find(format);
  return it == sizes_.end() ? std::vector<Resolution>{} : it->second;
}

// Restarts the capture, ending any stream already running. The property calls are only requests:
// the driver may choose another size, which is logged but still counts as success, so callers must
// take the size from the frames.
bool V4l2Camera::Open(int format, Resolution size) {
  if (gone_) return false;
  Close();
  if (!capture_.open(node_, cv::CAP_V4L2)) {
    Log("camera %s: the capture does not open", node_.c_str());
    return false;
  }
  const uint32_t fourcc = PixelFormatOf(format);
  // An unknown format code leaves the pixel format to OpenCV's choice.
  if (fourcc != 0) capture_.set(cv::CAP_PROP_FOURCC, static_cast<double>(fourcc));
  capture_.set(cv::CAP_PROP_FRAME_WIDTH, size.width);
  capture_.set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
  capture_.set(cv::CAP_PROP_FPS, frameRate_);
  const int w = static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_WIDTH));
  const int h = static_cast<int>(capture_.get(cv::CAP_PROP_FRAME_HEIGHT));
  if (w != size.width || h != size.height)
    Log("camera %s: asked for %dx%d, streams %dx%d", node_.c_str(), size.width, size.height, w, h);
  return true;
}

bool V4l2Camera::Read(cv::Mat& frame) {
  if (gone_ || !capture_.isOpened()) return false;
  if (!capture_.read(frame) || frame.empty()) {
    Log("camera %s: no frame (unplugged or undecodable format)", node_.c_str());
    return false;
  }
  // Grey frames are widened so that they reach the caller with three channels like colour ones.
  if (frame.channels() == 1) cv::cvtColor(frame, frame, cv::COLOR_GRAY2BGR);
  return true;
}

void V4l2Camera::Close() {
  if (capture_.isOpened()) capture_.release();
}

// Takes a still at the largest size, preferring MJPEG and otherwise the lowest format code, since
// the map is ordered. It opens and closes capture_ itself, so a running stream is over afterwards.
bool V4l2Camera::Grab(cv::Mat& frame) {
  if (gone_) return false;
  int format = VX_FORMAT_MJPEG;
  if (sizes_.find(format) == sizes_.end()) {
    if (sizes_.empty()) return false;
    format = sizes_.begin()->first;
  }
  if (!Open(format, sizes_[format].front())) return false;
  // Only the last of the five reads decides: an early failure is forgiven, a failure on the fifth
  // is not.
  bool ok = false;
  // The first frames of a stream are often dark while exposure settles.
  for (int i = 0; i < 5; ++i) ok = Read(frame);
  Close();
  return ok;
}

// A disabled control counts as missing. On failure the outputs keep what the caller put there.
bool V4l2Camera::QueryRange(uint32_t id, int& minimum, int& maximum) {
  v4l2_queryctrl query{};
  query.id = id;
  if (fd_ < 0 || Ioctl(fd_, VIDIOC_QUERYCTRL, &query) != 0 || (query.flags & V4L2_CTRL_FLAG_DISABLED))
    return false;
  minimum = query.minimum;
  maximum = query.maximum;
  return true;
}

bool V4l2Camera::GetValue(uint32_t id, int& value) {
  v4l2_control control{};
  control.id = id;
  if (fd_ < 0 || Ioctl(fd_, VIDIOC_G_CTRL, &control) != 0) return false;
  value = control.value;
  return true;
}

bool V4l2Camera::SetValue(uint32_t id, int value) {
  v4l2_control control{};
  control.id = id;
  control.value = value;
  if (fd_ < 0 || Ioctl(fd_, VIDIOC_S_CTRL, &control) != 0) {
    Log("camera %s: control 0x%x refused (%s)", node_.c_str(), id, std::strerror(errno));
    return false;
  }
  return true;
}

// 0 stands for an unknown control and a failed query as well as for a real 0. A request other than
// automatic, current or minimum is answered with the maximum.
int V4l2Camera::GetControl(int control, int what) {
  std::lock_guard lock(controlMutex_);
  const uint32_t id = control == VX_CONTROL_EXPOSURE ? V4L2_CID_EXPOSURE_ABSOLUTE
                      : control == VX_CONTROL_FOCUS  ? V4L2_CID_FOCUS_ABSOLUTE
                                                     : 0;
  if (id == 0) return 0;
  int minimum = 0, maximum = 0, value = 0;
  if (what == VX_CONTROL_AUTOMATIC) {
    const uint32_t autoId = control == VX_CONTROL_EXPOSURE ? V4L2_CID_EXPOSURE_AUTO : V4L2_CID_FOCUS_AUTO;
    if (!GetValue(autoId, value)) return 0;
    // Automatic exposure is a menu with several automatic modes, so whatever is not manual counts
    // as on; automatic focus is a plain switch.
    return control == VX_CONTROL_EXPOSURE ? (value != V4L2_EXPOSURE_MANUAL ? 1 : 0) : (value != 0 ? 1 : 0);
  }
  if (what == VX_CONTROL_CURRENT) {
    if (!GetValue(id, value)) return 0;
  } else {
    if (!QueryRange(id, minimum, maximum)) return 0;
    value = what == VX_CONTROL_MIN ? minimum : maximum;
  }
  return control == VX_CONTROL_EXPOSURE ? ExposureFromV4l2(value) : value;
}

// Manual mode has to come first, because drivers may refuse or ignore an absolute value while the
// automatic mode is on. If that switch fails, the value is not sent; if the value fails, the
// control stays in manual mode.
int V4l2Camera::SetControl(int control, int value, int automatic) {
  std::lock_guard lock(controlMutex_);
  if (control == VX_CONTROL_EXPOSURE) {
    // Aperture priority is the mode in which the camera chooses the exposure time itself.
    if (automatic) return SetValue(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY) ? 1 : 0;
    if (!SetValue(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL)) return 0;
    return SetValue(V4L2_CID_EXPOSURE_ABSOLUTE, ExposureToV4l2(value)) ? 1 : 0;
  }
  if (control == VX_CONTROL_FOCUS) {
    if (automatic) return SetValue(V4L2_CID_FOCUS_AUTO, 1) ? 1 : 0;
    if (!SetValue(V4L2_CID_FOCUS_AUTO, 0)) return 0;
    return SetValue(V4L2_CID_FOCUS_ABSOLUTE, value) ? 1 : 0;
  }
  return 0;
}

}  // namespace vx
