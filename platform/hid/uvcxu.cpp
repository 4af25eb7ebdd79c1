/*
 * Finds USB capture nodes through libudev and talks to a camera's extension unit through the
 * uvcvideo driver. Opening a camera reads the descriptors from the USB device's sysfs folder,
 * walks them for the unit carrying the wanted GUID, and only then opens the video node. The
 * resulting object owns the descriptor and pairs it with the unit id, and its reads and writes go
 * through one ioctl helper.
 */
#include "hid/uvcxu.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hid {
namespace {

constexpr uint8_t kInterfaceDescriptor = 0x04;
constexpr uint8_t kClassInterfaceDescriptor = 0x24;
constexpr uint8_t kVideoClass = 0x0E;
constexpr uint8_t kVideoControlSubclass = 0x01;
constexpr uint8_t kExtensionUnit = 0x06;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which a signed char can hold.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Takes ownership of an open descriptor and closes it on destruction, so the caller must not close
// it as well.
class UvcXuCamera final : public XuCamera {
 public:
  UvcXuCamera(int fd, uint8_t unit) : fd_(fd), unit_(unit) {}
  ~UvcXuCamera() override { ::close(fd_); }
  int GetProperty(uint8_t selector, void* data, uint16_t size) override {
    return Query(selector, UVC_GET_CUR, data, size);
  }
  int SetProperty(uint8_t selector, const void* data, uint16_t size) override {
    // The driver's record has a single non-const data pointer for both directions, so the caller's
    // const bytes are copied rather than cast.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return Query(selector, UVC_SET_CUR, copy.data(), size);
  }

 private:
  int Query(uint8_t selector, uint8_t query, void* data, uint16_t size) {
    uvc_xu_control_query q = MakeXuQuery(unit_, selector, query, data, size);
    return ::ioctl(fd_, UVCIOC_CTRL_QUERY, &q) == 0 ? 0 : -errno;
  }
  int fd_;
  uint8_t unit_;
};

std::string SysAttr(udev_device* d, const char* name) {
  const char* v = udev_device_get_sysattr_value(d, name);
  // Constructing a std::string from a null pointer is undefined, so an absent attribute becomes an
  // empty string.
  return v ? v : "";
}

bool IsCaptureNode(const char* node) {
  const int fd = ::open(node, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability cap{};
  const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
  ::close(fd);
  if (!ok) return false;
  // With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole physical device and device_caps
  // just this node. Using the former would also list a camera's metadata node as a capture node.
  const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  return (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
}

}  // namespace

std::optional<Guid> ParseGuid(const std::string& text) {
  std::string hex;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '{' && i == 0) || (c == '}' && i + 1 == text.size())) continue;
    if (c == '-') {
      // Counts digits gathered so far, which puts hyphens only at the group ends of 8-4-4-4-12.
      if (hex.size() != 8 && hex.size() != 12 && hex.size() != 16 && hex.size() != 20) return std::nullopt;
      continue;
    }
    if (HexValue(c) < 0) return std::nullopt;
    hex.push_back(c);
  }
  if (hex.size() != 32) return std::nullopt;
  std::array<uint8_t, 16> plain{};
  // Two digits make one byte, high digit first: "B8" gives 11 * 16 + 8 = 184.
  for (size_t i = 0; i < 16; ++i) plain[i] = static_cast<uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
  // Data1 (4 bytes), Data2 and Data3 (2 each) are stored little-endian.
  Guid g = plain;
  for (int i = 0; i < 4; ++i) g[i] = plain[3 - i];
  g[4] = plain[5];
  g[5] = plain[4];
  g[6] = plain[7];
  g[7] = plain[6];
  return g;
}

std::optional<uint8_t> FindExtensionUnit(const uint8_t* d, size_t size, const Guid& guid) {
  bool inVideoControl = false;
  size_t i = 0;
  // Both the length and the type byte must lie inside the buffer before either is read.
  while (i + 2 <= size) {
    const uint8_t length = d[i];
    // A length of zero would also leave i unchanged and loop forever.
    if (length < 2 || i + length > size) break;  // malformed: stop, never read past the end
    const uint8_t type = d[i + 1];
    // Each interface descriptor switches the state for the class-specific descriptors after it,
    // since type 0x24 is used by other classes too. Nine bytes guarantee that the class and
    // subclass at offsets 5 and 6 exist.
    if (type == kInterfaceDescriptor && length >= 9) {
      inVideoControl = d[i + 5] == kVideoClass && d[i + 6] == kVideoControlSubclass;
    } else if (inVideoControl && type == kClassInterfaceDescriptor && length >= 20 && d[i + 2] == kExtensionUnit) {
      // The unit id is at offset 3 and the GUID fills offsets 4 to 19, hence the minimum length of
      // 20 above.
      if (std::memcmp(d + i + 4, guid.data(), guid.size()) == 0) return d[i + 3];
    }
    i += length;
  }
  return std::nullopt;
}

uvc_xu_control_query MakeXuQuery(uint8_t unit, uint8_t selector, uint8_t query, void* data, uint16_t size) {
  uvc_xu_control_query q{};
  q.unit = unit;
  q.selector = selector;
  q.query = query;
  q.size = size;
  // Only the pointer is stored, so the buffer must stay alive until the ioctl has returned.
  q.data = static_cast<__u8*>(data);
  return q;
}

std::vector<VideoNode> ListVideoCaptureNodes() {
  std::vector<VideoNode> out;
  udev* u = udev_new();
  if (!u) return out;
  udev_enumerate* e = udev_enumerate_new(u);
  if (e && udev_enumerate_add_match_subsystem(e, "video4linux") >= 0 && udev_enumerate_scan_devices(e) >= 0) {
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
      udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
      // A device can disappear between the scan and this lookup; it is skipped and the rest are
      // still listed.
      if (!d) continue;
      const char* node = udev_device_get_devnode(d);
      udev_device* usb = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
      if (node && usb && IsCaptureNode(node)) {
        char name[160];
        // Gives, for example, "usb#vid_2e1a&pid_0101&#/dev/video0"; a longer result is truncated
        // to the buffer.
        std::snprintf(name, sizeof name, "usb#vid_%s&pid_%s&#%s", SysAttr(usb, "idVendor").c_str(),
                      SysAttr(usb, "idProduct").c_str(), node);
        const char* sys = udev_device_get_syspath(usb);
        // The strings are copied into the entry here, because node and sys point into udev objects
        // released just below.
        out.push_back({node, name, sys ? sys : ""});
      }
      udev_device_unref(d);  // the parent belongs to it
    }
  }
  if (e) udev_enumerate_unref(e);
  udev_unref(u);
  return out;
}

std::unique_ptr<XuCamera> OpenXuCamera(const VideoNode& node, const Guid& guid) {
  std::ifstream in(node.usbSysPath + "/descriptors", std::ios::binary);
  if (!in) return nullptr;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<uint8_t> unit = FindExtensionUnit(bytes.data(), bytes.size(), guid);
  if (!unit) return nullptr;
  // Opened last, so the earlier returns have no descriptor to close.
  const int fd = ::open(node.node.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<UvcXuCamera>(fd, *unit);
}

}  // namespace hid
