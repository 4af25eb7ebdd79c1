// The camera's UVC extension unit: found by its GUID in the camera's USB
// descriptors and queried through the uvcvideo driver (UVCIOC_CTRL_QUERY).
#pragma once

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hid {

using Guid = std::array<uint8_t, 16>;

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional) in the byte
// order USB descriptors store it: the first three groups little-endian.
std::optional<Guid> ParseGuid(const std::string& text);

// The id of the first extension unit with that GUID among the class-specific
// video-control descriptors of a device's descriptor bytes (as sysfs gives
// them: device, then configuration descriptors).
std::optional<uint8_t> FindExtensionUnit(const uint8_t* descriptors, size_t size, const Guid& guid);

// The query record for the driver.
uvc_xu_control_query MakeXuQuery(uint8_t unit, uint8_t selector, uint8_t query, void* data, uint16_t size);

// A camera's extension unit behind the property calls. Results: 0 on
// success, a negative errno otherwise.
class XuCamera {
 public:
  virtual ~XuCamera() = default;
  virtual int GetProperty(uint8_t selector, void* data, uint16_t size) = 0;
  virtual int SetProperty(uint8_t selector, const void* data, uint16_t size) = 0;
};

// A video4linux capture node and the camera layer's display name for it,
// "usb#vid_xxxx&pid_yyyy&#<node>".
struct VideoNode {
  std::string node;
  std::string displayName;
  std::string usbSysPath;  // the USB device's sysfs folder
};

// Present capture nodes of USB cameras, through libudev.
std::vector<VideoNode> ListVideoCaptureNodes();

// Opens the node and finds the unit with `guid` in the USB device's
// descriptors; null when either fails.
std::unique_ptr<XuCamera> OpenXuCamera(const VideoNode& node, const Guid& guid);

}  // namespace hid
