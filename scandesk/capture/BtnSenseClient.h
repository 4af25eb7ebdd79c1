// Client of the outside hardware-button library: registers a callback that
// turns button presses into capture and zoom messages to the owner window.
// This build has no button library to register with.
#pragma once

#include "win/types.h"

class BtnSenseClient {
 public:
  BtnSenseClient();
  ~BtnSenseClient();
  BtnSenseClient(const BtnSenseClient&) = delete;
  BtnSenseClient& operator=(const BtnSenseClient&) = delete;

  void Open(HWND owner) { m_hOwner = owner; }
  void Close() { m_hOwner = nullptr; }
  HWND Owner() const { return m_hOwner; }

 private:
  HWND m_hOwner = nullptr;
};
