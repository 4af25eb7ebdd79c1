/*
 * Lists hidraw nodes and reads input reports from one of them with a bounded wait. Opening a
 * device examines its report descriptor once to learn whether reports carry their own id. That
 * answer stays with the device and decides where each read puts its bytes, so callers see one
 * layout for both kinds.
 */
#include "hid/hidraw.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hid {
namespace {

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};

// The ids of the node, read from the node itself.
bool ReadIds(const char* node, uint16_t* vendor, uint16_t* product) {
  const int fd = ::open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  hidraw_devinfo info{};
  const bool ok = ::ioctl(fd, HIDIOCGRAWINFO, &info) == 0;
  ::close(fd);
  if (!ok) return false;
  *vendor = static_cast<uint16_t>(info.vendor);
  *product = static_cast<uint16_t>(info.product);
  return true;
}

// A device whose descriptor cannot be read (not a hidraw node) is read as
// it sends: whole reports.
bool NeedsReportIdPrefix(int fd) {
  int size = 0;
  if (::ioctl(fd, HIDIOCGRDESCSIZE, &size) != 0 || size <= 0) return false;
  hidraw_report_descriptor desc{};
  // HIDIOCGRDESC copies as many bytes as desc.size asks for, so the length has to be fetched and
  // set first.
  desc.size = static_cast<uint32_t>(size);
  if (::ioctl(fd, HIDIOCGRDESC, &desc) != 0) return false;
  return !HasNumberedReports(desc.value, desc.size);
}

}  // namespace

std::vector<HidInterface> ListHidInterfaces() {
  std::vector<HidInterface> out;
  std::unique_ptr<udev, UdevDeleter> u(udev_new());
  if (!u) return out;
  std::unique_ptr<udev_enumerate, UdevDeleter> e(udev_enumerate_new(u.get()));
  if (!e || udev_enumerate_add_match_subsystem(e.get(), "hidraw") < 0 || udev_enumerate_scan_devices(e.get()) < 0)
    return out;
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e.get())) {
    udev_device* d = udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry));
    if (!d) continue;
    if (const char* node = udev_device_get_devnode(d)) {
      HidInterface i;
      i.path = node;
      if (ReadIds(node, &i.vendorId, &i.productId)) out.push_back(std::move(i));
    }
    // The node string belongs to d, so d is released only after the path has been copied and the
    // ids read.
    udev_device_unref(d);
  }
  return out;
}

bool HasNumberedReports(const uint8_t* descriptor, size_t size) {
  size_t i = 0;
  while (i < size) {
    const uint8_t prefix = descriptor[i];
    if (prefix == 0xFE) {  // long item: size in the next byte
      if (i + 2 >= size) return false;
      // Prefix, size byte and tag byte make three, plus the data. In FE 02 00 85 01 09 01 the walk
      // jumps from 0 to 5, past the 85 that is only data.
      i += 3 + descriptor[i + 1];
      continue;
    }
    static constexpr size_t kDataSize[4] = {0, 1, 2, 4};
    const size_t dataSize = kDataSize[prefix & 3];
    // The mask drops the two size bits: 0x85 & 0xFC is 0x84, whatever the length of the id field.
    if ((prefix & 0xFC) == 0x84) return true;  // global Report ID
    i += 1 + dataSize;
  }
  return false;
}

std::unique_ptr<HidDevice> HidDevice::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<HidDevice>(new HidDevice(fd, NeedsReportIdPrefix(fd)));
}

HidDevice::~HidDevice() { ::close(fd_); }

ReadResult HidDevice::ReadReport(uint8_t* report, size_t size, int timeoutMs) {
  // A report shorter than size leaves zeros behind it, and a prepended id is simply the untouched
  // first byte.
  std::memset(report, 0, size);
  pollfd p{fd_, POLLIN, 0};
  const int n = ::poll(&p, 1, timeoutMs);
  // An interrupted wait counts as a time-out, so the caller can just read again.
  if (n < 0) return errno == EINTR ? ReadResult::kTimeout : ReadResult::kGone;
  if (n == 0) return ReadResult::kTimeout;
  // Data that arrives together with a hang-up is still read first.
  if (!(p.revents & POLLIN)) return ReadResult::kGone;  // hang-up or error alone
  // With a size of 42 and no numbered reports, up to 41 bytes land in report[1] to report[41]. The
  // size must be at least 1 here.
  uint8_t* into = prependId_ ? report + 1 : report;
  const size_t want = prependId_ ? size - 1 : size;
  const ssize_t got = ::read(fd_, into, want);
  if (got < 0) return (errno == EAGAIN || errno == EINTR) ? ReadResult::kTimeout : ReadResult::kGone;
  if (got == 0) return ReadResult::kGone;
  return ReadResult::kReport;
}

}  // namespace hid
