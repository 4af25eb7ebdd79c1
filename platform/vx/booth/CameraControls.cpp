/*
 * Puts two kinds of camera behind one interface to list, read and set controls. One implementation
 * walks a V4L2 driver's controls through an ioctl function handed to it; the other offers exposure
 * and focus through the calls of the device's source. Neither remembers a list: List asks again
 * each time, so the flags and ranges it returns are current. The factories at the end choose the
 * implementation and settle who owns the descriptor.
 */
#include "vx/booth/CameraControls.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vx/Device.h"
#include "vx/Log.h"
#include "vx/vx.h"

namespace vxbooth {
namespace {

constexpr int64_t kMaxMenuItems = 256;

// Driver strings are fixed arrays that need not end in a NUL.
template <size_t N>
std::string FixedString(const uint8_t (&text)[N]) {
  const auto* p = reinterpret_cast<const char*>(text);
  return std::string(p, strnlen(p, N));
}

// The requests go through ioctl_; fd_ is kept only to be closed. At -1 there is nothing to close,
// as when the ioctl comes from the caller.
class V4l2Controls final : public CameraControls {
 public:
  explicit V4l2Controls(V4l2Ioctl ioctl, int fd = -1) : ioctl_(std::move(ioctl)), fd_(fd) {}
  ~V4l2Controls() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::vector<CameraControl> List() override {
    std::vector<CameraControl> list;
    v4l2_queryctrl q{};
    // With this flag the driver answers with the first control whose id is above the given one, so
    // starting from 0 finds them all without knowing their ids.
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (ioctl_(VIDIOC_QUERYCTRL, &q) == 0) {
      if (auto c = FromQuery(q)) list.push_back(std::move(*c));
      // The driver writes the plain id it found into q.id. Without the flag again, the next query
      // would return the same control and the loop would not end.
      q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return list;
  }

  // An empty result means the read failed, which keeps it apart from a control whose value is 0.
  std::optional<int> Get(uint32_t id) override {
    v4l2_control c{};
    c.id = id;
    if (ioctl_(VIDIOC_G_CTRL, &c) != 0) return std::nullopt;
    return c.value;
  }

  bool Set(uint32_t id, int value) override {
    v4l2_control c{};
    c.id = id;
    c.value = value;
    if (ioctl_(VIDIOC_S_CTRL, &c) == 0) return true;
    vx::Log("camera control %#x: cannot set %d (%s)", id, value, std::strerror(errno));
    return false;
  }

 private:
  // Turns a driver's answer into a control, or into nothing when it is disabled, of a type the
  // dialog has no editor for, or a menu without entries.
  std::optional<CameraControl> FromQuery(const v4l2_queryctrl& q) {
    if (q.flags & V4L2_CTRL_FLAG_DISABLED) return std::nullopt;
    CameraControl c;
    switch (q.type) {
      case V4L2_CTRL_TYPE_INTEGER: c.kind = CameraControl::Kind::kInteger; break;
      case V4L2_CTRL_TYPE_BOOLEAN: c.kind = CameraControl::Kind::kBoolean; break;
      case V4L2_CTRL_TYPE_MENU:
      case V4L2_CTRL_TYPE_INTEGER_MENU: c.kind = CameraControl::Kind::kMenu; break;
      case V4L2_CTRL_TYPE_BUTTON: c.kind = CameraControl::Kind::kButton; break;
      default: return std::nullopt;  // class headings, strings, 64-bit and compound values
    }
    c.id = q.id;
    c.name = FixedString(q.name);
    c.minimum = q.minimum;
    c.maximum = q.maximum;
    // Some drivers report a step of 0; the editors need at least 1.
    c.step = q.step > 0 ? q.step : 1;
    // Writing to a button triggers it. Without a default it is passed over when defaults are
    // restored.
    if (c.kind != CameraControl::Kind::kButton) c.defaultValue = q.default_value;
    c.readOnly = (q.flags & V4L2_CTRL_FLAG_READ_ONLY) != 0;
    // A grabbed control cannot change while the camera streams.
    c.inactive = (q.flags & (V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_GRABBED)) != 0;
    if (c.kind == CameraControl::Kind::kMenu) {
      // Menus may leave indices out: the driver refuses those. A bound
      // keeps a broken range from running on.
      for (int64_t i = std::max(q.minimum, 0); i <= q.maximum && i < kMaxMenuItems; ++i) {
        v4l2_querymenu m{};
        m.id = q.id;
        m.index = static_cast<uint32_t>(i);
        // In a range 0 to 3 where the driver refuses 2, the items are 0, 1 and 3. The index is
        // stored with each name because the position in the list no longer equals the value.
        if (ioctl_(VIDIOC_QUERYMENU, &m) != 0) continue;
        // Plain menus name their entries; integer menus carry a number instead, which is shown in
        // digits.
        c.items.emplace_back(static_cast<int>(i),
                             q.type == V4L2_CTRL_TYPE_MENU ? FixedString(m.name) : std::to_string(m.value));
      }
      if (c.items.empty()) return std::nullopt;
    }
    return c;
  }

  V4l2Ioctl ioctl_;
  int fd_;
};

// The runtime's control numbers and what they stand for.
struct SourceControl {
  int control;
  const char* name;
};
constexpr SourceControl kSourceControls[] = {{VX_CONTROL_EXPOSURE, "Exposure (log2 s)"},
                                             {VX_CONTROL_FOCUS, "Focus"}};

// Holds a share of the device, so its source stays alive as long as these controls do. The
// controls are integers with no default and no flags set.
class DeviceControls final : public CameraControls {
 public:
  explicit DeviceControls(std::shared_ptr<vx::Device> device) : device_(std::move(device)) {}

  std::vector<CameraControl> List() override {
    std::vector<CameraControl> list;
    for (const SourceControl& s : kSourceControls) {
      CameraControl c;
      c.id = static_cast<uint32_t>(s.control);
      c.name = s.name;
      c.minimum = device_->source().GetControl(s.control, VX_CONTROL_MIN);
      c.maximum = device_->source().GetControl(s.control, VX_CONTROL_MAX);
      // A source answers 0 for both ends of a control it lacks, so 0 to 0 is dropped while -14 to
      // -3 is kept.
      if (c.maximum <= c.minimum) continue;  // missing
      list.push_back(std::move(c));
    }
    return list;
  }

  // Always holds a value: a failed read arrives as the source's 0, not as an empty result.
  std::optional<int> Get(uint32_t id) override {
    return device_->source().GetControl(static_cast<int>(id), VX_CONTROL_CURRENT);
  }

  bool Set(uint32_t id, int value) override {
    // The final 0 turns automatic mode off, so setting a value also switches the control to
    // manual.
    return device_->source().SetControl(static_cast<int>(id), value, 0) != 0;
  }

 private:
  std::shared_ptr<vx::Device> device_;
};

}  // namespace

// Opens a descriptor of its own, separate from the one the camera object holds. Ownership passes
// to the returned object, whose destructor closes it.
std::unique_ptr<CameraControls> OpenV4l2Controls(const std::string& node) {
  const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    vx::Log("camera %s: cannot open for its controls (%s)", node.c_str(), std::strerror(errno));
    return nullptr;
  }
  // Captures the descriptor by value, as this function's variable is gone when the calls are made.
  // Interrupted calls are repeated, so -1 means a real failure.
  auto call = [fd](unsigned long request, void* argument) {
    int r;
    do r = ::ioctl(fd, request, argument);
    while (r == -1 && errno == EINTR);
    return r;
  };
  return std::make_unique<V4l2Controls>(call, fd);
}

// No descriptor is passed, so whatever the function works on remains the caller's to close.
std::unique_ptr<CameraControls> V4l2ControlsOver(V4l2Ioctl ioctl) {
  return std::make_unique<V4l2Controls>(std::move(ioctl));
}

std::unique_ptr<CameraControls> SourceControls(std::shared_ptr<vx::Device> device) {
  return std::make_unique<DeviceControls>(std::move(device));
}

}  // namespace vxbooth
