// HID key devices on Linux: hidraw nodes listed through libudev and read a
// report at a time.
//
// Containers run no udev daemon, so the listing uses only what the kernel
// gives libudev (subsystem and device node), and the ids come from the node
// itself (HIDIOCGRAWINFO).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hid {

struct HidInterface {
  std::string path;  // device node, e.g. /dev/hidraw0
  uint16_t vendorId = 0;
  uint16_t productId = 0;
};

// Present hidraw nodes whose ids could be read.
std::vector<HidInterface> ListHidInterfaces();

// True when the report descriptor declares report ids (a Report ID item),
// so that every input report starts with its id.
bool HasNumberedReports(const uint8_t* descriptor, size_t size);

enum class ReadResult { kReport, kTimeout, kGone };

// One open device node. Reads are bounded by a poll time-out, so the reader
// never blocks past it; the destructor closes the node.
class HidDevice {
 public:
  // Null when the node cannot be opened.
  static std::unique_ptr<HidDevice> Open(const std::string& path);
  ~HidDevice();
  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;

  // Reads one input report of `size` bytes into `report` (zeroed first).
  // A device without numbered reports sends one byte less: its reports get
  // report id 0 in front. kGone on a hang-up or a read error.
  ReadResult ReadReport(uint8_t* report, size_t size, int timeoutMs);

 private:
  HidDevice(int fd, bool prependId) : fd_(fd), prependId_(prependId) {}
  int fd_;
  bool prependId_;
};

}  // namespace hid
