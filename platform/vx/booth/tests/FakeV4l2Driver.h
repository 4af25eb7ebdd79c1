// A V4L2 driver's control ioctls over a table, for the control list and the
// property page: the kinds a camera offers and the ones to leave out, a
// menu with a gap, a name that fills its array, and an automatic white
// balance that makes the manual temperature inactive.
#pragma once

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vx/booth/CameraControls.h"

class FakeV4l2Driver {
 public:
  static constexpr uint32_t kLongName = V4L2_CID_ISO_SENSITIVITY;
  static constexpr uint32_t kIntegerMenu = V4L2_CID_LINK_FREQ;

  FakeV4l2Driver() {
    Add(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0, 10);
    Add(V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 100, 1, 50, 50, V4L2_CTRL_FLAG_DISABLED);
    Add(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1, 1);
    Add(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1, 1, 2);
    Add(V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER, "White Balance Temperature", 2800, 6500,
        10, 4600, 4000);
    Add(V4L2_CID_CAMERA_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "Camera Controls", 0, 0, 0, 0, 0);
    Add(V4L2_CID_PAN_RESET, V4L2_CTRL_TYPE_BUTTON, "Pan, Reset", 0, 0, 0, 0, 0);
    Add(V4L2_CID_AUTO_EXPOSURE_BIAS, V4L2_CTRL_TYPE_STRING, "Some Text", 0, 16, 1, 0, 0);
    // The name is exactly 32 characters, the size of the name array in v4l2_queryctrl, so no
    // terminating NUL fits.
    Add(kLongName, V4L2_CTRL_TYPE_INTEGER, "ISO Sensitivity, 32 bytes long!!", 100, 1600, 100, 100, 400);
    Add(kIntegerMenu, V4L2_CTRL_TYPE_INTEGER_MENU, "Link Frequency", 0, 1, 1, 0, 0);
    menus_[{V4L2_CID_POWER_LINE_FREQUENCY, 0}] = "Disabled";
    menus_[{V4L2_CID_POWER_LINE_FREQUENCY, 2}] = "60 Hz";  // index 1 left out
  }

  // The returned function holds a pointer to this object, so the driver must outlive any controls
  // built over it and must not be moved.
  vxbooth::V4l2Ioctl Ioctl() {
    return [this](unsigned long request, void* arg) { return Handle(request, arg); };
  }

  // Current values, open to tests both for presetting a state before a dialog opens and for
  // checking it afterwards.
  std::map<uint32_t, int> values;
  // Each accepted set call in order, including one that repeats the current value; refused calls
  // leave no entry.
  std::vector<std::pair<uint32_t, int>> writes;

 private:
  struct Control {
    uint32_t type;
    std::string name;
    int minimum, maximum, step, defaultValue;
    uint32_t flags;
  };

  void Add(uint32_t id, uint32_t type, const char* name, int minimum, int maximum, int step, int defaultValue,
           int value, uint32_t flags = 0) {
    controls_[id] = {type, name, minimum, maximum, step, defaultValue, flags};
    values[id] = value;
  }

  // Follows the ioctl convention: -1 as the result, with the reason in errno.
  static int Fail(int error) {
    errno = error;
    return -1;
  }

  int Handle(unsigned long request, void* arg) {
    if (request == VIDIOC_QUERYCTRL) {
      auto* q = static_cast<v4l2_queryctrl*>(arg);
      auto it = controls_.end();
      // Enumeration asks for the first id above the given one, so the flag bits are masked off
      // before the lookup. Starting from 0 finds the lowest id, and going past the last one fails
      // with EINVAL, which ends the walk.
      if (q->id & V4L2_CTRL_FLAG_NEXT_CTRL)
        it = controls_.upper_bound(q->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND));
      else
        it = controls_.find(q->id);
      if (it == controls_.end()) return Fail(EINVAL);
      const Control& c = it->second;
      *q = v4l2_queryctrl{};
      q->id = it->first;
      q->type = c.type;
      // The struct was cleared just above, so shorter names end in a NUL, while the 32-byte one
      // fills the array and has none.
      std::memcpy(q->name, c.name.data(), std::min(c.name.size(), sizeof q->name));
      q->minimum = c.minimum;
      q->maximum = c.maximum;
      q->step = static_cast<uint32_t>(c.step);
      q->default_value = c.defaultValue;
      q->flags = c.flags;
      // Worked out at each query from the current automatic setting and not stored, so a write to
      // one control shows up in the flags of the other.
      if (it->first == V4L2_CID_WHITE_BALANCE_TEMPERATURE && values[V4L2_CID_AUTO_WHITE_BALANCE] != 0)
        q->flags |= V4L2_CTRL_FLAG_INACTIVE;
      return 0;
    }
    if (request == VIDIOC_QUERYMENU) {
      auto* m = static_cast<v4l2_querymenu*>(arg);
      if (m->id == kIntegerMenu && m->index <= 1) {
        // In v4l2_querymenu `value` shares its storage with `name`, so an entry carries one or the
        // other.
        m->value = m->index == 0 ? 100000000 : 200000000;
        return 0;
      }
      // v4l2_querymenu is a packed struct, whose fields a reference cannot bind to; the braces
      // make copies for the key.
      auto it = menus_.find({uint32_t{m->id}, uint32_t{m->index}});
      if (it == menus_.end()) return Fail(EINVAL);
      std::memset(m->name, 0, sizeof m->name);
      std::memcpy(m->name, it->second.data(), it->second.size());
      return 0;
    }
    if (request == VIDIOC_G_CTRL || request == VIDIOC_S_CTRL) {
      auto* c = static_cast<v4l2_control*>(arg);
      auto it = controls_.find(c->id);
      // Only disabled or unknown controls are refused. An inactive control still accepts a write,
      // so it is up to the caller to skip it.
      if (it == controls_.end() || (it->second.flags & V4L2_CTRL_FLAG_DISABLED)) return Fail(EINVAL);
      if (request == VIDIOC_G_CTRL) {
        c->value = values[c->id];
      } else {
        values[c->id] = c->value;
        writes.emplace_back(c->id, c->value);
      }
      return 0;
    }
    // ENOTTY is the usual Linux answer to an ioctl that a device does not support.
    return Fail(ENOTTY);
  }

  std::map<uint32_t, Control> controls_;
  std::map<std::pair<uint32_t, uint32_t>, std::string> menus_;
};
