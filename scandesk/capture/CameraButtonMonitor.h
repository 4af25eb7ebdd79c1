// The camera's own button (its UVC extension unit): polled while a scanner
// camera is bound, it starts and stops recordings and grabs stills through
// messages to the owner window. This build binds no camera yet, so Start
// finds none and nothing is polled.
#pragma once

#include <atomic>

#include "win/types.h"

class CameraButtonMonitor {
 public:
  CameraButtonMonitor();
  ~CameraButtonMonitor();
  CameraButtonMonitor(const CameraButtonMonitor&) = delete;
  CameraButtonMonitor& operator=(const CameraButtonMonitor&) = delete;

  void Start(HWND owner);
  void Stop();
  bool IsRunning() const { return m_bRunning; }
  // The record toggle: 1 after a start, 0 after a stop.
  int m_nToggle = 0;
  // Set while a still grab's capture is on its way to the page list; the
  // poll thread passes it on to the camera.
  void SetBusy(bool busy) { m_bBusy = busy; }
  bool IsBusy() const { return m_bBusy; }

 private:
  HWND m_hOwner = nullptr;
  bool m_bRunning = false;
  std::atomic<bool> m_bBusy{false};
};
