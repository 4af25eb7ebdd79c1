// Client of the BtnSense hardware-button library: its callback posts each
// code to the owner window as WM_HARDWARE_KEY and returns at once; the
// window acts on it on its own thread. The callback has no context, so the
// owner is also kept process-wide.
#pragma once

#include "capture/keys/OwnerLink.h"
#include "win/types.h"

class BtnSenseClient {
 public:
  BtnSenseClient();
  ~BtnSenseClient();
  BtnSenseClient(const BtnSenseClient&) = delete;
  BtnSenseClient& operator=(const BtnSenseClient&) = delete;

  // Registers the callback when there is an owner; returns 0.
  int Open(HWND owner);
  // Unregisters it; no callback runs after this returns.
  void Close();
  HWND Owner() const { return m_hOwner; }

  // The library's callback: codes 81 to 87 go to the owner. Returns 0.
  static int OnBtnSenseCommand(int code);
  // How the callback reaches the owner; set before Open.
  static void SetOwnerLink(hwkeys::OwnerLink link);

 private:
  HWND m_hOwner = nullptr;
  bool m_bOpen = false;
};
