// The adjustable controls of one camera, as the property dialog lists and
// changes them: every integer, boolean, menu and button control a V4L2
// driver offers, or the runtime's own controls of a camera without a node
// (the virtual camera).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx {
class Device;
}

namespace vxbooth {

struct CameraControl {
  enum class Kind { kInteger, kBoolean, kMenu, kButton };
  uint32_t id = 0;
  Kind kind = Kind::kInteger;
  std::string name;
  int minimum = 0;
  int maximum = 0;
  int step = 1;
  std::optional<int> defaultValue;
  std::vector<std::pair<int, std::string>> items;  // menu values and their names
  bool readOnly = false;
  bool inactive = false;  // changes have no effect now (e.g. under an automatic mode)
};

class CameraControls {
 public:
  virtual ~CameraControls() = default;
  // The controls now, their flags as the driver reports them at this moment.
  virtual std::vector<CameraControl> List() = 0;
  virtual std::optional<int> Get(uint32_t id) = 0;
  virtual bool Set(uint32_t id, int value) = 0;
};

// ioctl on an open V4L2 node: 0 on success, -1 with errno set.
using V4l2Ioctl = std::function<int(unsigned long request, void* argument)>;

// The controls of a V4L2 node; null when it cannot be opened.
std::unique_ptr<CameraControls> OpenV4l2Controls(const std::string& node);
// The same over a given ioctl (tests play a driver with it).
std::unique_ptr<CameraControls> V4l2ControlsOver(V4l2Ioctl ioctl);
// Exposure and focus through the runtime's camera control calls.
std::unique_ptr<CameraControls> SourceControls(std::shared_ptr<vx::Device> device);

}  // namespace vxbooth
