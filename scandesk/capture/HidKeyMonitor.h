// The scanner's HID key device: finds the device by its vendor and product
// id and turns its key reports into capture, zoom and format messages to the
// owner window. This build reads no key device yet: Start only records the
// owner and the ids.
#pragma once

#include "win/types.h"

class HidKeyMonitor {
 public:
  HidKeyMonitor();
  ~HidKeyMonitor();
  HidKeyMonitor(const HidKeyMonitor&) = delete;
  HidKeyMonitor& operator=(const HidKeyMonitor&) = delete;

  // False without an owner. The ids are kept only when both are non-zero.
  bool Start(HWND owner, WORD productId, WORD vendorId);
  void Stop();

  HWND Owner() const { return m_hOwner; }
  bool IsRunning() const { return m_bRunning; }

 private:
  HWND m_hOwner = nullptr;
  WORD m_nProductId = 0;
  WORD m_nVendorId = 0;
  bool m_bRunning = false;
};
