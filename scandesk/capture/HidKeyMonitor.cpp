#include "capture/HidKeyMonitor.h"

HidKeyMonitor::HidKeyMonitor() = default;
HidKeyMonitor::~HidKeyMonitor() = default;

bool HidKeyMonitor::Start(HWND owner, WORD productId, WORD vendorId) {
  if (!owner) return false;
  m_hOwner = owner;
  if (productId != 0 && vendorId != 0) {
    m_nProductId = productId;
    m_nVendorId = vendorId;
  }
  m_bRunning = true;
  return true;
}

void HidKeyMonitor::Stop() { m_bRunning = false; }
