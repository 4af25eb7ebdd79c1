/*
 * Finds video capture nodes through libudev and turns hot-plug messages into events. Present scans
 * the nodes that exist now and Receive takes one message from the monitor; both check a node with
 * IsCaptureNode before describing it as a camera. The constructor enables the monitor before a
 * caller can scan, so a camera plugged in around the scan may show up in both. Without a context
 * the scan is empty, and without a monitor no events come.
 */
#include "vx/UdevWatch.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vx {
namespace {

// Null becomes an empty string, so a missing udev property can be passed straight in.
std::string Lower(const char* s) {
  std::string out = s ? s : "";
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Metadata and output nodes share the subsystem; only capture nodes count.
bool IsCaptureNode(const char* node) {
  const int fd = ::open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability cap{};
  const bool ok = ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  ::close(fd);
  if (!ok) return false;
  // `capabilities` covers the whole device and `device_caps` just the opened node, so a camera's
  // metadata node would pass if only the first were tested.
  const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

CameraNode Describe(udev_device* dev) {
  CameraNode c;
  c.node = udev_device_get_devnode(dev) ? udev_device_get_devnode(dev) : "";
  c.vendorId = Lower(udev_device_get_property_value(dev, "ID_VENDOR_ID"));
  c.productId = Lower(udev_device_get_property_value(dev, "ID_MODEL_ID"));
  if (c.vendorId.empty() || c.productId.empty()) {
    // The parent belongs to `dev` and is not unreferenced here.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device")) {
      c.vendorId = Lower(udev_device_get_sysattr_value(usb, "idVendor"));
      c.productId = Lower(udev_device_get_sysattr_value(usb, "idProduct"));
    }
  }
  const char* product = udev_device_get_property_value(dev, "ID_V4L_PRODUCT");
  if (!product) product = udev_device_get_sysattr_value(dev, "name");
  c.product = product ? product : c.node;
  return c;
}

}  // namespace

struct UdevWatch::Impl {
  udev* context = nullptr;
  udev_monitor* monitor = nullptr;
};

UdevWatch::UdevWatch() : impl_(std::make_unique<Impl>()) {
  impl_->context = udev_new();
  if (!impl_->context) return;
  impl_->monitor = udev_monitor_new_from_netlink(impl_->context, "udev");
  if (impl_->monitor) {
    udev_monitor_filter_add_match_subsystem_devtype(impl_->monitor, "video4linux", nullptr);
    // On failure the monitor is dropped, so fd() gives -1 while Present still works.
    if (udev_monitor_enable_receiving(impl_->monitor) != 0) {
      udev_monitor_unref(impl_->monitor);
      impl_->monitor = nullptr;
    }
  }
}

UdevWatch::~UdevWatch() {
  if (impl_->monitor) udev_monitor_unref(impl_->monitor);
  if (impl_->context) udev_unref(impl_->context);
}

bool UdevWatch::ok() const { return impl_->context != nullptr; }

int UdevWatch::fd() const { return impl_->monitor ? udev_monitor_get_fd(impl_->monitor) : -1; }

std::vector<CameraNode> UdevWatch::Present() {
  std::vector<CameraNode> out;
  if (!impl_->context) return out;
  udev_enumerate* e = udev_enumerate_new(impl_->context);
  if (!e) return out;
  udev_enumerate_add_match_subsystem(e, "video4linux");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    udev_device* dev = udev_device_new_from_syspath(impl_->context, udev_list_entry_get_name(entry));
    if (!dev) continue;
    const char* node = udev_device_get_devnode(dev);
    if (node && IsCaptureNode(node)) out.push_back(Describe(dev));
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  // Ordered as text, which puts /dev/video10 before /dev/video2.
  std::sort(out.begin(), out.end(), [](const CameraNode& a, const CameraNode& b) { return a.node < b.node; });
  return out;
}

std::optional<UdevWatch::Event> UdevWatch::Receive() {
  if (!impl_->monitor) return std::nullopt;
  udev_device* dev = udev_monitor_receive_device(impl_->monitor);
  if (!dev) return std::nullopt;
  std::optional<Event> out;
  const char* action = udev_device_get_action(dev);
  const char* node = udev_device_get_devnode(dev);
  if (action && node) {
    if (std::strcmp(action, "add") == 0 && IsCaptureNode(node)) {
      out = Event{true, Describe(dev)};
    } else if (std::strcmp(action, "remove") == 0) {
      // The node may no longer exist, so it is not opened for a check; the event carries only its
      // name, and the receiver matches that against the cameras it knows.
      Event ev;
      ev.camera.node = node;
      out = ev;
    }
  }
  udev_device_unref(dev);
  return out;
}

}  // namespace vx
