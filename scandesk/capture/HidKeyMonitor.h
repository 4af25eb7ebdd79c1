// The scanner's HID key device: found among the hidraw nodes by its vendor
// and product id, read a 42-byte report at a time, its keys posted to the
// owner window as WM_HARDWARE_KEY (the window acts on them on its own
// thread).
//
// Threads: the search thread looks for the device once a second while none
// is open and hands what it opened to the read thread, which alone reads
// and closes it (on a read error or a hang-up). Stop wakes and joins both
// and closes the device.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/keys/HardwareKeyMessage.h"
#include "capture/keys/HardwareKeySettings.h"
#include "capture/keys/OwnerLink.h"
#include "hid/hidraw.h"
#include "win/types.h"

class HidKeyMonitor {
 public:
  static constexpr size_t kReportSize = 42;
  using DeviceLister = std::function<std::vector<hid::HidInterface>()>;

  HidKeyMonitor();
  ~HidKeyMonitor();
  HidKeyMonitor(const HidKeyMonitor&) = delete;
  HidKeyMonitor& operator=(const HidKeyMonitor&) = delete;

  // False without an owner. The ids are kept only when both are non-zero.
  // A running monitor is stopped first.
  bool Start(HWND owner, WORD productId, WORD vendorId);
  void Stop();

  // What a report asks for: the constant bytes 1, 2 and 5, 6, then kind and
  // key code.
  static hwkeys::HidKeyAction ReportAction(const uint8_t* report);

  HWND Owner() const { return m_hOwner; }
  bool IsRunning() const { return m_search.joinable(); }
  WORD ProductId() const { return m_nProductId; }
  WORD VendorId() const { return m_nVendorId; }
  bool IsDeviceOpen() const { return m_bDeviceOpen; }

  // Where devices are listed and how the owner is reached; set before Start.
  void SetDeviceLister(DeviceLister lister) { m_lister = std::move(lister); }
  void SetOwnerLink(hwkeys::OwnerLink link) { m_link = link; }

 private:
  void SearchThread();
  void ReadThread();
  std::unique_ptr<hid::HidDevice> FindKeyDevice();
  // False when the device has gone.
  bool ReadReport(hid::HidDevice& device);

  HWND m_hOwner = nullptr;
  WORD m_nProductId;
  WORD m_nVendorId;
  DeviceLister m_lister;
  hwkeys::OwnerLink m_link;

  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_bStop = false;                        // under m_mutex
  std::unique_ptr<hid::HidDevice> m_pending;   // found, not yet taken by the reader; under m_mutex
  std::atomic<bool> m_bDeviceOpen{false};      // the search waits while it is set
  std::thread m_search, m_read;
};
