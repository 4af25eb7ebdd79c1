/*
 * Finds one HID device by its ids and turns its reports into owner messages, with one thread to
 * search and one to read. The search thread opens the device and leaves it in m_pending; the read
 * thread takes it, polls it until it is gone, then clears m_bDeviceOpen so that the search
 * resumes. Both watch m_bStop under m_mutex, and Stop joins them before it drops a device nobody
 * took.
 */
#include "capture/HidKeyMonitor.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr int kReadTimeoutMs = 50;
constexpr auto kSearchInterval = 1000ms;
constexpr int kMaxInterfaces = 20;

}  // namespace

HidKeyMonitor::HidKeyMonitor()
    : m_nProductId(hwkeys::DefaultHardwareKeySettings().keyProductId),
      m_nVendorId(hwkeys::DefaultHardwareKeySettings().keyVendorId),
      m_lister(&hid::ListHidInterfaces),
      m_link(hwkeys::WindowOwnerLink()) {}

HidKeyMonitor::~HidKeyMonitor() { Stop(); }

bool HidKeyMonitor::Start(HWND owner, WORD productId, WORD vendorId) {
  // Checked before Stop, so a call without an owner leaves a running monitor as it was.
  if (!owner) return false;
  // Both threads must have ended here: they read the owner and the ids without a lock, and
  // assigning to a joinable std::thread would terminate the program.
  Stop();
  m_hOwner = owner;
  if (productId != 0 && vendorId != 0) {
    m_nProductId = productId;
    m_nVendorId = vendorId;
  }
  m_bStop = false;
  m_search = std::thread([this] { SearchThread(); });
  m_read = std::thread([this] { ReadThread(); });
  return true;
}

void HidKeyMonitor::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  if (m_search.joinable()) m_search.join();
  if (m_read.joinable()) m_read.join();
  std::lock_guard lock(m_mutex);
  m_pending.reset();
  m_bDeviceOpen = false;
}

hwkeys::HidKeyAction HidKeyMonitor::ReportAction(const uint8_t* r) {
  using hwkeys::HidKeyAction;
  // Once the four constant bytes match, kind and key count only as a pair: 2 with 5 gives
  // kCapture, while 1 with 5 falls through to kNone.
  if (r[1] != 0x5A || r[2] != 0xA5 || r[5] != 0x0B || r[6] != 0xB0) return HidKeyAction::kNone;
  const int kind = r[3], key = r[4];
  if (kind == 1) {
    switch (key) {
      case 2:
        return HidKeyAction::kCapture;
      case 8:
        return HidKeyAction::kZoomIn;
      case 9:
        return HidKeyAction::kZoomOut;
      case 24:
        return HidKeyAction::kCycleFormat;
    }
  } else if (kind == 2) {
    switch (key) {
      case 4:
        return HidKeyAction::kZoomIn;
      case 5:
        return HidKeyAction::kCapture;
      case 6:
        return HidKeyAction::kZoomOut;
    }
  }
  return HidKeyAction::kNone;
}

void HidKeyMonitor::SearchThread() {
  std::unique_lock lock(m_mutex);
  // A timeout with no stop asked starts a search, so the first one comes a second after Start.
  while (!m_wake.wait_for(lock, kSearchInterval, [this] { return m_bStop; })) {
    if (m_bDeviceOpen) continue;
    // Listing and opening run without the lock, so that Stop and the reader need not wait for
    // them.
    lock.unlock();
    std::unique_ptr<hid::HidDevice> found = FindKeyDevice();
    lock.lock();
    // Stop may have been asked while the lock was off; the device is then closed by its unique_ptr
    // instead of handed over.
    if (found && !m_bStop) {
      m_pending = std::move(found);
      m_bDeviceOpen = true;
      m_wake.notify_all();
    }
  }
}

std::unique_ptr<hid::HidDevice> HidKeyMonitor::FindKeyDevice() {
  if (!m_hOwner || !m_link.isWindow(m_hOwner)) return nullptr;
  const std::vector<hid::HidInterface> interfaces = m_lister();
  const size_t n = std::min(interfaces.size(), static_cast<size_t>(kMaxInterfaces));
  for (size_t i = 0; i < n; ++i) {
    const hid::HidInterface& iface = interfaces[i];
    if (iface.vendorId != m_nVendorId || iface.productId != m_nProductId) continue;
    if (auto device = hid::HidDevice::Open(iface.path)) return device;
  }
  return nullptr;
}

void HidKeyMonitor::ReadThread() {
  std::unique_ptr<hid::HidDevice> device;
  for (;;) {
    if (!device) {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_bStop || m_pending; });
      if (m_bStop) return;
      device = std::move(m_pending);
      continue;
    }
    {
      std::lock_guard lock(m_mutex);
      if (m_bStop) return;
    }
    if (!ReadReport(*device)) {
      // Closed before the flag is cleared, so the search cannot open the device again while this
      // handle is still held.
      device.reset();
      m_bDeviceOpen = false;
    }
  }
}

bool HidKeyMonitor::ReadReport(hid::HidDevice& device) {
  uint8_t report[kReportSize];
  switch (device.ReadReport(report, sizeof report, kReadTimeoutMs)) {
    case hid::ReadResult::kTimeout:
      // A quiet device still counts as present; returning lets the read loop check m_bStop about
      // every 50 ms.
      return true;
    case hid::ReadResult::kGone:
      return false;
    case hid::ReadResult::kReport:
      break;
  }
  const hwkeys::HidKeyAction action = ReportAction(report);
  if (action != hwkeys::HidKeyAction::kNone)
    m_link.post(m_hOwner, hwkeys::WM_HARDWARE_KEY, static_cast<WPARAM>(hwkeys::KeySource::kHidKey),
                static_cast<LPARAM>(action));
  return true;
}
